// The receipt sheet: the paper on screen against the printed text, printing and its messages,
// and the auto-print switch (a new sale once, never a reprint).
#include "pay_fixture.h"
#include "recording_printer.h"

#include "core/format/date_text.h"
#include "core/receipt/receipt_providers.h"
#include "testkit/sale_parts.h"
#include "testkit/ui/snacks.h"
#include "ui/pay/receipt_sheet.h"

#include <QLabel>
#include <QPushButton>

#include <functional>
#include <utility>

namespace savdix {
namespace {

using testkit::PayTest;
using testkit::RecordingPrinter;
using testkit::shownSnack;
using testkit::waitUntil;

// Reads the literal as UTF-8, so expected amounts can carry U+00A0, the no-break space used as a
// thousands separator on the receipt.
QString nb(const char* text) { return QString::fromUtf8(text); }

using Rows = std::vector<std::pair<QString, QString>>;

// Builds a line item through the testkit; the name is decoded as UTF-8.
SaleItem item(const char* name, double quantity, double price) {
    return testkit::saleItem(QString::fromUtf8(name), quantity, price);
}

// The tendered amount matters only for cash, where the receipt derives change from it. The
// provider names the mobile service on the printed text.
SalePayment payment(const char* method, double amount, std::optional<double> tendered = std::nullopt,
                    std::optional<QString> provider = std::nullopt) {
    return testkit::salePayment(method, amount, tendered, std::move(provider));
}

// Every sale gets the same timestamp and id "s-1"; the refund flag picks Sale::typeRefund instead
// of Sale::typeSale.
Sale saleOf(std::vector<SaleItem> items, std::vector<SalePayment> payments, bool refund = false) {
    Sale sale = testkit::saleOf(std::move(items), std::move(payments), QStringLiteral("2026-03-05T09:07:00.000Z"));
    sale.id = QStringLiteral("s-1");
    sale.type = QString::fromLatin1(refund ? Sale::typeRefund : Sale::typeSale);
    return sale;
}

// Routes printing to a RecordingPrinter, so tests read the printed text and control how long a
// print takes and whether it succeeds.
class ReceiptSheetTest : public PayTest {
public:
    // The override is made in the constructor, before any sheet opens, so every showReceiptPreview
    // call in a test resolves this printer.
    ReceiptSheetTest() { container->overrideWith(receiptPrinterProvider, printer); }

    // Starts the sheet's coroutine and keeps its handle in `running`; `fresh` tells a new sale
    // from a reprint. A failed assert here returns only from this helper, so later steps still run
    // against no modal.
    void show(const Sale& sale, bool fresh) {
        running = testkit::start(showReceiptPreview(window.get(), *container, sale, fresh));
        settle();
        ASSERT_NE(modal(), nullptr);
        ASSERT_EQ(modal()->options().name, QStringLiteral("receiptSheet"));
    }
    // Looks a widget up by object name inside the open modal's content, so it needs a sheet to be
    // showing.
    QWidget* part(const QString& name) const { return modal()->content()->findChild<QWidget*>(name); }
    QString text(const QString& name) const {
        auto* label = qobject_cast<QLabel*>(part(name));
        return label ? label->text() : QStringLiteral("<none>");
    }
    // The rows of the paper, top to bottom.
    Rows paper() const {
        // Rows are read as receiptLeftN and receiptRightN pairs from N = 0. The loop stops at the
        // first missing left widget, so three rows give N = 0, 1 and 2 and stop at 3.
        Rows rows;
        for (int n = 0; part(QStringLiteral("receiptLeft%1").arg(n)); ++n) {
            rows.emplace_back(text(QStringLiteral("receiptLeft%1").arg(n)), text(QStringLiteral("receiptRight%1").arg(n)));
        }
        return rows;
    }
    // The pair must match exactly on both sides, no-break spaces included.
    static bool hasRow(const Rows& rows, const QString& left, const QString& right) {
        return std::find(rows.begin(), rows.end(), std::make_pair(left, right)) != rows.end();
    }
    static bool hasLeft(const Rows& rows, const QString& left) {
        return std::any_of(rows.begin(), rows.end(), [&](const auto& row) { return row.first == left; });
    }
    // Clicks Print and lets the event loop run so the print task starts. With a held printer the
    // print is still running when this returns.
    void print() {
        QTest::mouseClick(part(QStringLiteral("receiptPrint")), Qt::LeftButton);
        settle(2);
    }
    // Waits until showReceiptPreview has finished, so the next show starts from a closed sheet.
    void closeSheet() {
        QTest::mouseClick(part(QStringLiteral("receiptClose")), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return running->done; }));
        settle();
    }

    // Shared with the container override, so the test flips `hold` and `answer` and reads `texts`
    // on the same object the sheet prints to.
    std::shared_ptr<RecordingPrinter> printer = std::make_shared<RecordingPrinter>();
    std::shared_ptr<testkit::Running<void>> running;
};

// Each case checks the on-screen rows and the printed text apart, because a payment can be
// labelled differently on paper than on screen.
TEST_F(ReceiptSheetTest, TheScreenAndThePaperNameEachPayment) {
    struct Case {
        const char* name;
        Sale sale;
        std::function<void(const Rows& screen, const QString& printed)> check;
    };
    const Case cases[] = {
        {"mobile through Payme", saleOf({item("Non", 1, 4000)}, {payment("mobile", 4000, {}, QStringLiteral("payme"))}),
         [](const Rows& screen, const QString& printed) {
             EXPECT_TRUE(hasRow(screen, QStringLiteral("mobile"), nb("4\u00A0000")));
             EXPECT_TRUE(printed.contains(QStringLiteral("Mobil Payme")));
             // A non-cash payment leaves out the change row.
             EXPECT_FALSE(hasLeft(screen, QStringLiteral("Qaytim")));
         }},
        {"credit", saleOf({item("Non", 1, 4000)}, {payment("credit", 4000)}),
         [](const Rows& screen, const QString& printed) {
             EXPECT_TRUE(hasRow(screen, QStringLiteral("Nasiya"), nb("4\u00A0000")));
             EXPECT_TRUE(printed.contains(QStringLiteral("Qarz")));
             // Credit is labelled "Nasiya" on screen but "Qarz" on paper, and the screen label
             // must not reach the paper.
             EXPECT_FALSE(printed.contains(QStringLiteral("Nasiya")));
         }},
        {"cash with change", saleOf({item("Non", 1, 42300)}, {payment("cash", 42300, 50000)}),
         [](const Rows& screen, const QString&) {
             EXPECT_TRUE(hasRow(screen, QStringLiteral("Naqd"), nb("42\u00A0300")));
             // Change is tendered minus paid: 50000 - 42300 = 7700.
             EXPECT_TRUE(hasRow(screen, QStringLiteral("Qaytim"), nb("7\u00A0700")));
             EXPECT_FALSE(hasLeft(screen, QStringLiteral("Olingan")));  // the tendered amount is not shown
         }},
        {"mixed with a cash row",
         saleOf({item("Non", 1, 50000)}, {payment("cash", 20000, 20000), payment("card", 30000)}),
         [](const Rows& screen, const QString& printed) {
             EXPECT_TRUE(hasRow(screen, QStringLiteral("Naqd"), nb("20\u00A0000")));
             EXPECT_TRUE(hasRow(screen, QStringLiteral("Karta"), nb("30\u00A0000")));
             // Cash tendered equals the cash share (20000), yet a change row of 0 still appears
             // because the sale has a cash row.
             EXPECT_TRUE(hasRow(screen, QStringLiteral("Qaytim"), QStringLiteral("0")));
             EXPECT_TRUE(printed.contains(QStringLiteral("Qaytim")));
         }},
        {"refund paid out in cash", saleOf({item("Non", 1, 4000)}, {payment("cash", 4000)}, true),
         [](const Rows& screen, const QString& printed) {
             EXPECT_TRUE(hasRow(screen, QStringLiteral("Naqd"), nb("4\u00A0000")));
             // A refund paid in cash shows no change row on screen or on paper.
             EXPECT_FALSE(hasLeft(screen, QStringLiteral("Qaytim")));
             EXPECT_FALSE(printed.contains(QStringLiteral("Qaytim")));
         }},
        {"weighed and counted goods",
         saleOf({item("Shakar", 0.25, 12000), item("Non", 3, 4000)}, {payment("card", 15000)}),
         [](const Rows& screen, const QString&) {
             // Each line shows quantity x price and its amount: 0.25 x 12000 = 3000 and 3 x 4000 =
             // 12000, which add up to the 15000 total.
             EXPECT_TRUE(hasRow(screen, nb("0.25 x 12\u00A0000"), nb("3\u00A0000")));
             EXPECT_TRUE(hasRow(screen, nb("3 x 4\u00A0000"), nb("12\u00A0000")));
             EXPECT_TRUE(hasRow(screen, QStringLiteral("JAMI"), nb("15\u00A0000 soʻm")));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case so this case's print is always texts[0].
        printer->texts.clear();
        show(c.sale, false);
        const Rows screen = paper();
        // The expected date goes through the same formatLocalDateTime, so the check holds in any
        // local time zone.
        EXPECT_TRUE(hasRow(screen, QStringLiteral("Chek"), formatLocalDateTime(c.sale.soldAt)));
        EXPECT_TRUE(hasRow(screen, QStringLiteral("Kassir"), QStringLiteral("Dilnoza Karimova")));
        EXPECT_EQ(text(QStringLiteral("receiptTitle")), QStringLiteral("Chilonzor"));
        print();
        // Printing completes asynchronously, so the test waits for the text before checking it.
        ASSERT_TRUE(waitUntil([&] { return printer->texts.size() == 1; }));
        c.check(screen, printer->texts[0]);
        // Each case closes its sheet so the next show opens a new modal.
        closeSheet();
    }
}

TEST_F(ReceiptSheetTest, WithoutABranchTheShopIsCalledDokon) {
    PosSession session = testkit::SignedInCashier::cashier();
    // The branch is removed before signing in, so the sheet reads a session without one.
    session.branchName.reset();
    auth->signIn(session);
    show(saleOf({item("Non", 1, 4000)}, {payment("cash", 4000, 5000)}), false);
    EXPECT_EQ(text(QStringLiteral("receiptTitle")), QStringLiteral("Doʻkon"));
    print();
    ASSERT_TRUE(waitUntil([&] { return printer->texts.size() == 1; }));
    EXPECT_TRUE(printer->texts[0].contains(QStringLiteral("Doʻkon")));

    // Nobody signed in (a receipt opened as the session ended): no cashier row.
    closeSheet();
    // Signs out only after the sheet is closed, so the next sheet opens with no session.
    auth->signOut();
    show(saleOf({item("Non", 1, 4000)}, {payment("cash", 4000, 5000)}), false);
    EXPECT_EQ(text(QStringLiteral("receiptTitle")), QStringLiteral("Doʻkon"));
    EXPECT_FALSE(hasLeft(paper(), QStringLiteral("Kassir")));
}

TEST_F(ReceiptSheetTest, PrintingShowsItsProgressPrintsOnceAPressAndTellsHowItWent) {
    show(saleOf({item("Non", 1, 4000)}, {payment("cash", 4000, 5000)}), false);
    EXPECT_EQ(text(QStringLiteral("receiptPrintText")), QStringLiteral("Chop etish"));
    // `hold` keeps printTextDirect looping, so the print stays in progress while the button state
    // is checked.
    printer->hold = true;
    print();
    EXPECT_EQ(text(QStringLiteral("receiptPrintText")), QStringLiteral("Tayyorlanmoqda…"));
    EXPECT_FALSE(part(QStringLiteral("receiptPrint"))->isEnabled());
    print();  // pressed again while printing
    printer->hold = false;
    ASSERT_TRUE(waitUntil([&] { return shownSnack(window.get()) != nullptr; }));
    EXPECT_EQ(printer->texts.size(), 1);
    EXPECT_EQ(shownSnack(window.get())->message(), QStringLiteral("Chek chop etishga yuborildi"));
    EXPECT_EQ(text(QStringLiteral("receiptPrintText")), QStringLiteral("Chop etish"));
    EXPECT_TRUE(part(QStringLiteral("receiptPrint"))->isEnabled());

    // Each press prints a new copy; a failure says so in red and the sheet stays.
    printer->answer = false;
    print();
    // Waiting for both the second text and a re-enabled button makes sure the failed print has
    // fully finished before the snack is read.
    ASSERT_TRUE(waitUntil([&] { return printer->texts.size() == 2 && part(QStringLiteral("receiptPrint"))->isEnabled(); }));
    settle();
    ASSERT_NE(shownSnack(window.get()), nullptr);
    EXPECT_EQ(shownSnack(window.get())->message(), nb("Chop etib boʻlmadi \u2014 printer ulanganini tekshiring"));
    EXPECT_EQ(shownSnack(window.get())->color(), AppColors::current().danger);
    EXPECT_NE(modal(), nullptr);
    // The same sale prints the same text on every press.
    EXPECT_EQ(printer->texts[0], printer->texts[1]);
}

TEST_F(ReceiptSheetTest, ClosingWhilePrintingLetsThePrintFinishQuietly) {
    show(saleOf({item("Non", 1, 4000)}, {payment("cash", 4000, 5000)}), false);
    printer->hold = true;
    print();
    closeSheet();
    printer->hold = false;
    // Gives the held loop, with its 5 ms sleeps, time to finish after release. The print still
    // completes once, but no snack shows for a closed sheet.
    settle(10);
    EXPECT_EQ(printer->texts.size(), 1);
    EXPECT_EQ(shownSnack(window.get()), nullptr);
}

TEST_F(ReceiptSheetTest, TheAutoPrintSwitchPrintsANewSaleOnceAndNeverAReprint) {
    struct Case {
        const char* name;
        // The raw stored value of the "printer_auto" key.
        const char* stored;  // "printer_auto"
        bool fresh;
        int prints;
    };
    const Case cases[] = {
        {"switch on, a new sale", "1", true, 1},
        {"switch on, a reprint", "1", false, 0},
        {"switch off, a new sale", "0", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Writing the key alone is not enough: the provider is invalidated so the sheet reads the
        // switch again instead of keeping the previous case's value.
        env.store->put(QStringLiteral("printer_auto"), QString::fromLatin1(c.stored));
        container->invalidate(printerProvider);  // read from the store anew as the sheet opens
        printer->texts.clear();
        show(saleOf({item("Non", 1, 4000)}, {payment("cash", 4000, 5000)}), c.fresh);
        // Lets any automatic print run before the count is checked.
        settle(10);
        EXPECT_EQ(printer->texts.size(), c.prints);
        if (c.prints > 0) {
            ASSERT_TRUE(waitUntil([&] { return shownSnack(window.get()) != nullptr; }));
            EXPECT_EQ(shownSnack(window.get())->message(), QStringLiteral("Chek chop etishga yuborildi"));
        }
        closeSheet();
        // Closing the sheet never starts another print.
        EXPECT_EQ(printer->texts.size(), c.prints);
    }
}

TEST_F(ReceiptSheetTest, AFailedAutoPrintIsShownAndEnterClosesTheSheet) {
    env.store->put(QStringLiteral("printer_auto"), QStringLiteral("1"));
    printer->answer = false;
    // Opened as a fresh sale with the switch on, so the sheet prints by itself and the print
    // fails.
    show(saleOf({item("Non", 1, 4000)}, {payment("cash", 4000, 5000)}), true);
    ASSERT_TRUE(waitUntil([&] { return shownSnack(window.get()) != nullptr; }));
    EXPECT_EQ(shownSnack(window.get())->message(), nb("Chop etib boʻlmadi \u2014 printer ulanganini tekshiring"));
    // Return goes to whichever widget has focus after the failure. It must close the sheet and end
    // the coroutine.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return running->done; }));
    // Exactly one attempt was made and there was no retry.
    EXPECT_EQ(printer->texts.size(), 1);
}

}  // namespace
}  // namespace savdix
