/*
 * Checks the exact text that buildReceiptText makes for a sale, comparing it with lines built by
 * hand. Helpers give the pieces of each line: amounts whose group blanks are no-break spaces, rows
 * whose gap is counted by hand, rules, and the centred footer. Width 58 gives 32-character lines
 * and, as the tests show, any other width gives 42. Sales are stored in UTC and printed in local
 * time.
 */
#include "core/receipt/receipt_text.h"
#include "savdix/build_config.h"
#include "testkit/fake_clock.h"
#include "testkit/sale_parts.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace savdix {
namespace {

// An amount as printed: the blanks written here are no-break spaces on paper.
QString amt(const char* grouped) {
    // Turns "10 000" into the printed form, where each blank is U+00A0.
    return QString::fromUtf8(grouped).replace(QLatin1Char(' '), QChar(0x00A0));
}

QString blanks(int n) {
    return QString(n, QLatin1Char(' '));
}

// A line made of its left part, the number of blanks counted by hand, and its right part.
QString row(const QString& left, int gap, const QString& right) {
    return left + blanks(gap) + right;
}

QString rule(int width) {
    return QString(width, QLatin1Char('-'));
}

// "Xaridingiz uchun rahmat!" is 24 characters, centred with (width − 24) / 2 blanks: 4 at 32, 9 at
// 42. The site line's padding is clamped at zero for a site longer than the line, and the two
// empty entries leave blank lines at the end after the join.
QString footer(int width) {
    const QString site = QString::fromUtf8(build::vendorSite);
    return QStringList{blanks((width - 24) / 2) + QStringLiteral("Xaridingiz uchun rahmat!"),
                       blanks(std::max<int>(0, (width - static_cast<int>(site.size())) / 2)) + site,
                       QString(), QString()}
        .join(QLatin1Char('\n'));
}

QString text(const QStringList& lines) {
    // Every line, the last one included, ends in a newline.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// 5 March 2025, 14:07 on the till's own clock, stored as UTC like every sale.
QString soldAtLocal1407() {
    // Built in local time and converted to UTC, so printing it back in local time gives 14:07
    // whatever the machine's time zone.
    return QDateTime(QDate(2025, 3, 5), QTime(14, 7, 30)).toUTC().toString(Qt::ISODateWithMs);
}

SaleItem item(const QString& name, double quantity, double price, double discount = 0,
              double vat = 0) {
    return testkit::saleItem(name, quantity, price, discount, vat);
}

SalePayment payment(const char* method, double amount, std::optional<double> tendered = std::nullopt,
                    std::optional<QString> provider = std::nullopt) {
    return testkit::salePayment(method, amount, tendered, std::move(provider));
}

Sale saleOf(std::vector<SaleItem> items, std::vector<SalePayment> payments) {
    return testkit::saleOf(std::move(items), std::move(payments), soldAtLocal1407());
}

// 32-character lines: the 14-character title gets (32 − 14) / 2 = 9 blanks and the 17-character
// subtitle gets 7. 20000 tendered on 10000 gives 10000 change, and "2 x 5 000" (9) + 17 + "10 000"
// (6) = 32.
TEST(ReceiptText, WorkedExampleOnFiftyEightMillimetrePaper) {
    const Sale sale = saleOf({item(QStringLiteral("Olma"), 2, 5000)}, {payment("cash", 10000, 20000)});
    const QString expected =
        text({blanks(9) + QStringLiteral("Barakat market"),
              blanks(7) + QStringLiteral("Chilonzor filiali"),
              rule(32),
              row(QStringLiteral("Chek"), 12, QStringLiteral("05.03.2025 14:07")),
              row(QStringLiteral("Kassir"), 19, QStringLiteral("Dilnoza")),
              row(QStringLiteral("Kassa"), 20, QStringLiteral("Kassa 1")),
              rule(32),
              QStringLiteral("Olma"),
              row(QStringLiteral("2 x ") + amt("5 000"), 17, amt("10 000")),
              rule(32),
              row(QStringLiteral("JAMI"), 18, amt("10 000") + QStringLiteral(" som")),
              rule(32),
              row(QStringLiteral("Naqd"), 22, amt("10 000")),
              row(QStringLiteral("Olingan"), 19, amt("20 000")),
              row(QStringLiteral("Qaytim"), 20, amt("10 000")),
              rule(32)}) +
        footer(32) + QLatin1Char('\n');
    EXPECT_EQ(buildReceiptText(sale, QStringLiteral("Chilonzor filiali"), QStringLiteral("Dilnoza"),
                               QStringLiteral("Barakat market"), QStringLiteral("Kassa 1"), 58)
                  .toStdString(),
              expected.toStdString());
}

TEST(ReceiptText, DiscountedLineWithVatOnEightyMillimetrePaper) {
    // 3 × 12000 = 36000 less 3600 gives 32400, which is 10800 a unit; VAT 32400 × 12 / 112 ≈
    // 3471.43 is printed as 3 471. The title "Do'kon" is 6 characters, centred with (42 − 6) / 2 =
    // 18 blanks.
    Sale sale = saleOf({item(QStringLiteral("Shakar 1 kg"), 3, 12000, 3600, 32400.0 * 12 / 112)},
                       {payment("card", 32400)});
    // A receipt number turns the header into "Chek #17".
    sale.receiptNumber = QStringLiteral("17");
    const QString title = QStringLiteral("Do\u02BBkon");
    const QString expected =
        text({blanks(18) + title,
              rule(42),
              row(QStringLiteral("Chek #17"), 18, QStringLiteral("05.03.2025 14:07")),
              rule(42),
              QStringLiteral("Shakar 1 kg"),
              row(QStringLiteral("3 x ") + amt("12 000"), 32, QString()),
              row(QStringLiteral("  chegirma -") + amt("3 600") + QStringLiteral(" \u2192 ") +
                      amt("10 800"),
                  10, amt("32 400")),
              rule(42),
              row(QStringLiteral("Chegirma"), 28, QStringLiteral("-") + amt("3 600")),
              row(QStringLiteral("QQS"), 34, amt("3 471")),
              row(QStringLiteral("JAMI"), 28, amt("32 400") + QStringLiteral(" som")),
              rule(42),
              row(QStringLiteral("Karta"), 31, amt("32 400")),
              rule(42)}) +
        footer(42) + QLatin1Char('\n');
    // A subtitle equal to the title (blanks aside) is not repeated; no cashier, no terminal.
    EXPECT_EQ(buildReceiptText(sale, QStringLiteral("  ") + title, std::nullopt, title,
                               std::nullopt, 80)
                  .toStdString(),
              expected.toStdString());
}

TEST(ReceiptText, LongTextsAreCutOnTheLeftAndRightPartsStayWhole) {
    // The 51-character name is cut to its first 32 characters; the price 2 469 134.5 is printed
    // rounded to 2 469 135.
    const QString longName = QStringLiteral("Kungaboqar yog'i Oltin Tomchi 5 litr, rafinirlangan");  // 51
    // 1 234 567 off a 2 469 134.5 line: the left part cannot keep all of its 31 characters.
    SaleItem big = item(longName, 1, 2469134.5, 1234567.25);
    // A cashier name at least as long as the line is printed on its own line after one blank, with
    // no "Kassir" label.
    const QString cashier = QStringLiteral("Abdurahmonov Abdulazizxon Abdulhamidovich");  // 41 ≥ W
    const Sale sale = saleOf({big}, {payment("cash", 1234567.25, 1234567.25)});
    // With the 9-character amount on the right and one blank before it, the left part keeps 32 − 9
    // − 1 = 22 characters.
    const QString leftCut = QStringLiteral("  chegirma -") + amt("1 234 567") +
                            QStringLiteral(" \u2192 ") + amt("1 234 567");
    const QString expected =
        text({blanks(13) + QStringLiteral("Savdix"),
              rule(32),
              row(QStringLiteral("Chek"), 12, QStringLiteral("05.03.2025 14:07")),
              QStringLiteral(" ") + cashier,
              rule(32),
              longName.left(32),
              row(QStringLiteral("1 x ") + amt("2 469 135"), 19, QString()),
              row(leftCut.left(22), 1, amt("1 234 567")),
              rule(32),
              row(QStringLiteral("Chegirma"), 14, QStringLiteral("-") + amt("1 234 567")),
              row(QStringLiteral("JAMI"), 15, amt("1 234 567") + QStringLiteral(" som")),
              rule(32),
              row(QStringLiteral("Naqd"), 19, amt("1 234 567")),
              row(QStringLiteral("Olingan"), 16, amt("1 234 567")),
              row(QStringLiteral("Qaytim"), 25, QStringLiteral("0")),
              rule(32)}) +
        footer(32) + QLatin1Char('\n');
    EXPECT_EQ(buildReceiptText(sale, std::nullopt, cashier, QStringLiteral("Savdix"), std::nullopt, 58)
                  .toStdString(),
              expected.toStdString());
}

TEST(ReceiptText, EveryPaymentKindWithItsLabel) {
    // 0.25 × 4000 = 1000 and 1.105 × 20000 = 22100, so the total is 23100; quantities print
    // without trailing zeros.
    const Sale sale = saleOf(
        {item(QStringLiteral("Non"), 0.25, 4000), item(QStringLiteral("Guruch"), 1.105, 20000)},
        {payment("cash", 12100, 12100),  // the cash part of a mixed payment: nothing back
         payment("mobile", 5000, std::nullopt, QStringLiteral("payme")),
         payment("mobile", 4000, std::nullopt, QStringLiteral("click")),
         payment("mobile", 300, std::nullopt, QStringLiteral("uzum")),
         payment("mobile", 200, std::nullopt, QStringLiteral("other")),
         payment("mobile", 100, std::nullopt, QString()), payment("mobile", 100),
         payment("mobile", 50, std::nullopt, QStringLiteral("paynet")),
         payment("credit", 250), payment("qr", 1), payment("bonus", 1), payment("mixed", 1),
         payment("voucher", 1)});
    // Payments keep their given order. Known mobile providers get their own labels, an empty or
    // absent provider prints just "Mobil", and an unknown provider ("paynet") or method
    // ("voucher") is printed as it is.
    const QString expected =
        text({blanks(14) + QStringLiteral("Barakat market"),
              rule(42),
              row(QStringLiteral("Chek"), 22, QStringLiteral("05.03.2025 14:07")),
              row(QStringLiteral("Kassa"), 30, QStringLiteral("Kassa 1")),
              rule(42),
              QStringLiteral("Non"),
              row(QStringLiteral("0.25 x ") + amt("4 000"), 25, amt("1 000")),
              QStringLiteral("Guruch"),
              row(QStringLiteral("1.105 x ") + amt("20 000"), 22, amt("22 100")),
              rule(42),
              row(QStringLiteral("JAMI"), 28, amt("23 100") + QStringLiteral(" som")),
              rule(42),
              row(QStringLiteral("Naqd"), 32, amt("12 100")),
              row(QStringLiteral("Olingan"), 29, amt("12 100")),
              row(QStringLiteral("Qaytim"), 35, QStringLiteral("0")),
              row(QStringLiteral("Mobil Payme"), 26, amt("5 000")),
              row(QStringLiteral("Mobil Click"), 26, amt("4 000")),
              row(QStringLiteral("Mobil UzumBank"), 25, QStringLiteral("300")),
              row(QStringLiteral("Mobil Boshqa"), 27, QStringLiteral("200")),
              row(QStringLiteral("Mobil"), 34, QStringLiteral("100")),
              row(QStringLiteral("Mobil"), 34, QStringLiteral("100")),
              row(QStringLiteral("Mobil paynet"), 28, QStringLiteral("50")),
              row(QStringLiteral("Qarz"), 35, QStringLiteral("250")),
              row(QStringLiteral("QR"), 39, QStringLiteral("1")),
              row(QStringLiteral("Bonus"), 36, QStringLiteral("1")),
              row(QStringLiteral("Aralash"), 34, QStringLiteral("1")),
              row(QStringLiteral("voucher"), 34, QStringLiteral("1")),
              rule(42)}) +
        footer(42) + QLatin1Char('\n');
    EXPECT_EQ(buildReceiptText(sale, std::nullopt, std::nullopt, QStringLiteral("Barakat market"),
                               QStringLiteral("Kassa 1"), 80)
                  .toStdString(),
              expected.toStdString());
}

TEST(ReceiptText, RefundPayoutPrintsNoTenderedOrChange) {
    // A refund paid out in cash with no tendered amount.
    Sale refund = saleOf({item(QStringLiteral("Olma"), 1, 5000)}, {payment("cash", 5000)});
    refund.type = QStringLiteral("refund");
    const QString expected =
        text({blanks(17) + QStringLiteral("Barakat"),
              rule(42),
              row(QStringLiteral("Chek"), 22, QStringLiteral("05.03.2025 14:07")),
              rule(42),
              QStringLiteral("Olma"),
              row(QStringLiteral("1 x ") + amt("5 000"), 28, amt("5 000")),
              rule(42),
              row(QStringLiteral("JAMI"), 29, amt("5 000") + QStringLiteral(" som")),
              rule(42),
              row(QStringLiteral("Naqd"), 33, amt("5 000")),
              rule(42)}) +
        footer(42) + QLatin1Char('\n');
    // Any width but 58 is the wide paper.
    EXPECT_EQ(buildReceiptText(refund, std::nullopt, std::nullopt, QStringLiteral("Barakat"),
                               std::nullopt, 57)
                  .toStdString(),
              expected.toStdString());
}

// An unparseable sale time falls back to the passed clock's local time, shown in the usual
// dd.MM.yyyy HH:mm form.
TEST(ReceiptText, AnUnreadableSaleMomentPrintsTheClocksTime) {
    Sale sale = saleOf({}, {});
    sale.soldAt = QStringLiteral("not a time");
    testkit::FakeClock clock(QDateTime(QDate(2026, 1, 2), QTime(3, 4), QTimeZone::utc()));
    const QString printed = buildReceiptText(sale, std::nullopt, std::nullopt, QStringLiteral("T"),
                                             std::nullopt, 58, &clock);
    EXPECT_TRUE(printed.contains(clock.localNow().toString(QStringLiteral("dd.MM.yyyy HH:mm"))))
        << printed.toStdString();
}

}  // namespace
}  // namespace savdix
