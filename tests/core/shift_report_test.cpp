/*
 * Tests the shift report rows from shiftReportRows and the printed text from buildShiftReportText.
 * The rows cover header, names, counts, money with comma grouping and "soʻm", payment methods,
 * refunds, and the counted-cash difference with its tone. They also cover times converted to the
 * given zone and what changes when the shift is closed. The current language is set per test
 * because a few labels and currency words follow it. The printed text is checked against the 32-
 * and 42-column widths of 58 and 80 mm paper.
 */
#include "core/i18n/current_language.h"
#include "core/shift/shift_report.h"
#include "core/shift/shift_report_text.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>

namespace savdix {
namespace {

using Row = ShiftReportRow;

// Builds a QString from a UTF-8 literal, needed for the non-ASCII labels.
QString nb(const char* text) { return QString::fromUtf8(text); }

// Returns the first row with that label, or nullptr. The pointer is into rows, so rows must
// outlive it.
const Row* findRow(const std::vector<Row>& rows, const QString& label) {
    const auto found = std::find_if(rows.begin(), rows.end(),
                                    [&](const Row& row) { return row.label == label; });
    return found == rows.end() ? nullptr : &*found;
}

class ShiftReportTest : public ::testing::Test {
protected:
    // Language is reset both before and after each test, so a test that switches to Russian leaves
    // nothing behind.
    void SetUp() override { setCurrentLanguage(QStringLiteral("uz")); }
    void TearDown() override { setCurrentLanguage(QStringLiteral("uz")); }

    static ShiftReport report() {
        ShiftReport r;
        r.summary.salesCount = 2;
        r.summary.totalSales = 20000;
        r.summary.cashSales = 20000;
        // Expected cash is opening cash plus cash sales: 50000 + 20000 = 70000.
        r.summary.expectedCash = 70000;
        r.summary.byPayment = {{QStringLiteral("cash"), 20000}};
        r.openingCash = 50000;
        r.cashierName = QStringLiteral("Dilnoza");
        r.terminalName = QStringLiteral("Kassa 1");
        r.branchName = QStringLiteral("Chilonzor");
        return r;
    }
};

TEST_F(ShiftReportTest, TheXReportListsEveryRowInOrder) {
    ShiftReport r = report();
    r.summary.byPayment = {{QStringLiteral("card"), 1234567.5}, {QStringLiteral("cash"), 20000}};
    QStringList lines;
    for (const Row& row : shiftReportRows(r)) {
        lines << (row.label + QStringLiteral(" | ") + row.value);
    }
    // Rows with an empty label and value separate the sections. A fraction is kept after comma
    // grouping, as in 1,234,567.5.
    const QStringList expected = {
        nb("X-HISOBOT · oraliq | "),
        nb("Kassir | Dilnoza"),
        nb("Kassa | Kassa 1"),
        nb("Filial | Chilonzor"),
        nb(" | "),
        nb("Cheklar soni | 2"),
        nb("Jami sotuvlar | 20,000 soʻm"),
        nb("Sof savdo | 20,000 soʻm"),
        nb(" | "),
        nb("Toʻlov turlari | "),
        nb("Karta | 1,234,567.5 soʻm"),
        nb("Naqd | 20,000 soʻm"),
        nb(" | "),
        nb("Boshlangʻich kassa | 50,000 soʻm"),
        nb("Naqd tushum (sof) | 20,000 soʻm"),
        nb("Kutilgan kassa | 70,000 soʻm"),
    };
    EXPECT_EQ(lines, expected);
}

// Missing cashier and terminal names fall back to their row labels, and a missing branch stays
// empty. Under "ru" the total-sales and net-cash rows also get Russian labels, so they are looked
// up by those.
TEST_F(ShiftReportTest, MissingNamesFallBackAndTheCurrencyWordFollowsTheLanguage) {
    ShiftReport r = report();
    r.cashierName.clear();
    r.terminalName.clear();
    r.branchName.clear();
    setCurrentLanguage(QStringLiteral("ru"));
    const auto rows = shiftReportRows(r);
    EXPECT_EQ(findRow(rows, QStringLiteral("Kassir"))->value, QStringLiteral("Kassir"));
    EXPECT_EQ(findRow(rows, QStringLiteral("Kassa"))->value, QStringLiteral("Kassa"));
    EXPECT_EQ(findRow(rows, QStringLiteral("Filial"))->value, QString());
    // The translated word after total sales and net cash; the fixed "soʻm" everywhere else.
    EXPECT_EQ(findRow(rows, nb("Всего продаж"))->value, nb("20,000 сум"));
    EXPECT_EQ(findRow(rows, nb("Наличный доход (чистый)"))->value, nb("20,000 сум"));
    EXPECT_EQ(findRow(rows, nb("Sof savdo"))->value, nb("20,000 soʻm"));
}

TEST_F(ShiftReportTest, RefundRowsOnlyWithRefunds) {
    ShiftReport r = report();
    // With no refunds neither refund row is present at all.
    EXPECT_EQ(findRow(shiftReportRows(r), QStringLiteral("Qaytarishlar")), nullptr);
    EXPECT_EQ(findRow(shiftReportRows(r), QStringLiteral("Qaytarish summasi")), nullptr);

    r.summary.refundCount = 1;
    r.summary.refundTotal = 3000;
    const auto rows = shiftReportRows(r);
    ASSERT_NE(findRow(rows, QStringLiteral("Qaytarishlar")), nullptr);
    EXPECT_EQ(findRow(rows, QStringLiteral("Qaytarishlar"))->value, QStringLiteral("1"));
    const Row* total = findRow(rows, QStringLiteral("Qaytarish summasi"));
    ASSERT_NE(total, nullptr);
    // A refund total is shown with a leading minus sign (U+2212) and the danger tone.
    EXPECT_EQ(total->value, nb("\u22123,000 soʻm"));
    EXPECT_EQ(total->tone, Row::Tone::danger);
    const Row* net = findRow(rows, QStringLiteral("Sof savdo"));
    // Net sales subtract refunds: 20000 − 3000 = 17000.
    EXPECT_EQ(net->value, nb("17,000 soʻm"));
    EXPECT_TRUE(net->bold);
}

TEST_F(ShiftReportTest, PaymentRowsNameKnownMethodsAndShowOthersAsTheyCame) {
    ShiftReport r = report();
    r.summary.byPayment.clear();
    auto rows = shiftReportRows(r);
    const auto placeholder = std::find_if(rows.begin(), rows.end(), [](const Row& row) {
        return row.kind == Row::Kind::placeholder;
    });
    // With no payments there is one placeholder row showing a dash.
    ASSERT_NE(placeholder, rows.end()) << "no payments: a dash";
    EXPECT_EQ(placeholder->value, nb("—"));

    // The three known keys get their own names; any other key is shown as it came, as its row
    // label.
    r.summary.byPayment = {{QStringLiteral("qr"), 1}, {QStringLiteral("mobile"), 2},
                           {QStringLiteral("credit"), 3}, {QStringLiteral("uzum_nasiya"), 4}};
    rows = shiftReportRows(r);
    EXPECT_NE(findRow(rows, QStringLiteral("QR")), nullptr);
    EXPECT_NE(findRow(rows, QStringLiteral("Mobil")), nullptr);
    EXPECT_NE(findRow(rows, QStringLiteral("Nasiya")), nullptr);
    ASSERT_NE(findRow(rows, QStringLiteral("uzum_nasiya")), nullptr);
    EXPECT_EQ(findRow(rows, QStringLiteral("uzum_nasiya"))->value, nb("4 soʻm"));
}

// The difference is counted minus expected, always shown with a sign. Zero counts as success, a
// surplus as a warning and a shortage as danger.
TEST_F(ShiftReportTest, TheDifferenceIsSignedAndColouredByItsSign) {
    struct Case {
        const char* name;
        double expected;
        double counted;
        const char* shown;
        Row::Tone tone;
    };
    const Case cases[] = {
        {"counted as expected", 150000, 150000, "+0 soʻm", Row::Tone::success},
        {"surplus", 150000, 151500, "+1,500 soʻm", Row::Tone::warning},
        {"shortage", 150000, 148500, "-1,500 soʻm", Row::Tone::danger},
        // Amounts add up as floating-point numbers; a trace of noise is no shortage.
        {"floating-point noise", 0.1 + 0.2, 0.3, "+0 soʻm", Row::Tone::success},
    };
    for (const Case& c : cases) {
        ShiftReport r = report();
        // Only a closed shift has counted cash and a difference row.
        r.closed = true;
        r.summary.expectedCash = c.expected;
        r.countedCash = c.counted;
        const auto rows = shiftReportRows(r);
        const Row* difference = findRow(rows, QStringLiteral("Farq"));
        ASSERT_NE(difference, nullptr) << c.name;
        EXPECT_EQ(difference->value, nb(c.shown)) << c.name;
        EXPECT_EQ(difference->tone, c.tone) << c.name;
        EXPECT_TRUE(difference->bold);
        EXPECT_NE(findRow(rows, QStringLiteral("Sanab olingan naqd")), nullptr);
    }
    // The X report has no counted cash and no difference.
    EXPECT_EQ(findRow(shiftReportRows(report()), QStringLiteral("Farq")), nullptr);
}

TEST_F(ShiftReportTest, TimesAreShownInLocalTime) {
    const QTimeZone tashkent("Asia/Tashkent");
    ASSERT_TRUE(tashkent.isValid());
    ShiftReport r = report();
    // The server stamps the opening in UTC; the till in Tashkent is five hours ahead.
    r.openedAt = QDateTime(QDate(2026, 3, 14), QTime(4, 30), QTimeZone::utc());
    r.closedAt = QDateTime(QDate(2026, 3, 14), QTime(13, 5), QTimeZone::utc());

    // The zone is passed in explicitly, so the result does not depend on the machine's zone.
    // Traced: opened at 04:30 UTC is shown as 09:30.
    auto rows = shiftReportRows(r, tashkent);
    EXPECT_EQ(findRow(rows, QStringLiteral("Ochildi"))->value, QStringLiteral("14.03.2026 09:30"));
    // The closing time row appears only when closed is true.
    EXPECT_EQ(findRow(rows, QStringLiteral("Yopildi")), nullptr) << "only the Z report closes";

    r.closed = true;
    rows = shiftReportRows(r, tashkent);
    EXPECT_EQ(findRow(rows, QStringLiteral("Yopildi"))->value, QStringLiteral("14.03.2026 18:05"));
    // Closing also switches the first row to the Z-report header.
    EXPECT_EQ(rows.front().label, nb("Z-HISOBOT · smena yopildi"));
}

TEST_F(ShiftReportTest, ThePrintedReportFitsThePaper) {
    ShiftReport r = report();
    r.closed = true;
    r.countedCash = 69000;
    r.openedAt = QDateTime(QDate(2026, 3, 14), QTime(4, 30), QTimeZone::utc());
    const QDateTime printedAt(QDate(2026, 3, 14), QTime(13, 0), QTimeZone::utc());
    const QTimeZone tashkent("Asia/Tashkent");
    for (const int paper : {58, 80}) {
        // 58 mm paper fits 32 characters a line, and 80 mm fits 42.
        const int width = paper == 58 ? 32 : 42;
        const QString text = buildShiftReportText(r, paper, printedAt, tashkent);
        // Three trailing newlines feed the paper out past the cutter.
        ASSERT_TRUE(text.endsWith(QStringLiteral("\n\n\n"))) << "paper is fed out";
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            EXPECT_LE(line.size(), width) << paper << ": " << line.toStdString();
        }
        // A full-width dashed rule must be present.
        EXPECT_TRUE(lines.contains(QString(width, QLatin1Char('-'))));
        // The header may be padded with blanks for centring, so it is compared trimmed.
        EXPECT_TRUE(lines[0].trimmed() == nb("Z-HISOBOT · smena yopildi")) << lines[0].toStdString();
        // A label and value row puts the label left and the value right with blanks between.
        // Traced at width 32: "Ochildi" (7) plus a 16-character time leaves 9 blanks.
        const auto line = [&](const QString& label, const QString& value) {
            return label + QString(width - label.size() - value.size(), QLatin1Char(' ')) + value;
        };
        EXPECT_TRUE(lines.contains(line(QStringLiteral("Ochildi"), QStringLiteral("14.03.2026 09:30"))));
        // Counted 69000 minus expected 70000 gives −1,000, printed with an ASCII minus.
        EXPECT_TRUE(lines.contains(line(QStringLiteral("Farq"), nb("-1,000 soʻm"))));
        // The printing time 13:00 UTC is shown in the given zone as 18:00.
        EXPECT_TRUE(lines.contains(line(QStringLiteral("Chop etildi"), QStringLiteral("14.03.2026 18:00"))));
    }
}

}  // namespace
}  // namespace savdix
