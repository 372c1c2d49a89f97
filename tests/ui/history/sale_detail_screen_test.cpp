/*
 * Tests the sale detail dialog opened over a stored record. The fixture's sale is committed,
 * earlier refunds go straight through the repository, and the dialog is opened with openSaleDetail
 * or by a click in the history list. Labels, buttons and the BrandButton state are then read by
 * object name, and refunds are confirmed or cancelled through queued dialog answers. Results are
 * checked in the database: refund rows counted by refund_of, product stock and the shift's
 * expected cash.
 */
#include "records_fixture.h"

#include "core/sales/refund_controller.h"
#include "core/shift/shift_providers.h"
#include "core/shift/shift_repository.h"
#include "ui/history/history_screen.h"
#include "ui/history/sale_detail_screen.h"
#include "ui/history/sale_list_model.h"
#include "ui/kit/brand_button.h"
#include "ui/kit/list_area.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QToolButton>

namespace savdix {
namespace {

using testkit::await;
using testkit::ScriptedReply;
using testkit::waitUntil;

// Builds expected texts from UTF-8 literals, which they need for non-ASCII characters such as
// non-breaking spaces.
QString nb(const char* text) { return QString::fromUtf8(text); }

class SaleDetailTest : public testkit::RecordsScreenTest {
protected:
    // The window is shown up front because open() parents the dialog on it without going through
    // show().
    void SetUp() override {
        RecordsScreenTest::SetUp();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // The stored row of a record, as the history hands it over.
    StoredSale row(const QString& id) {
        // Reads with no bounds; an unknown id records a test failure and returns an empty record
        // so the test can go on.
        const auto list = await(container->read(saleRepoProvider)->recentSales(std::nullopt, std::nullopt));
        for (const StoredSale& record : list.records) {
            if (record.id() == id) {
                return record;
            }
        }
        ADD_FAILURE() << "no record " << id.toStdString();
        return {};
    }

    // Returns `quantity` of the sale's line at `position` through the repository.
    QString refundEarlier(const QString& saleId, int position, double quantity) {
        const auto repository = container->read(saleRepoProvider);
        const RecordList<SaleItem> lines = await(repository->saleItems(saleId));
        const auto refund = await(repository->refund(QStringLiteral("b1"), QStringLiteral("K001"), QStringLiteral("u1"),
                                                     row(saleId), {RefundLine{lines.records[position], quantity}},
                                                     std::nullopt, QStringLiteral("t1")));
        // An empty string means the repository produced no refund.
        return refund ? refund->id : QString();
    }

    SaleDetailScreen* open(const QString& id) {
        // The task is stored in the fixture so the dialog's coroutine stays alive after open
        // returns; tests later await it for the dialog's result.
        detail = std::make_unique<QCoro::Task<bool>>(openSaleDetail(*container, window.get(), row(id)));
        SaleDetailScreen* screen = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            screen = find<SaleDetailScreen>(QStringLiteral("SaleDetailScreen"));
            return screen && !screen->isLoading();
        }));
        settle();
        return screen;
    }
    QString text(const char* name) {
        auto* label = find<QLabel>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<none>");
    }
    // A missing widget counts as not shown.
    bool shown(const char* name) {
        auto* widget = find<QWidget>(QString::fromLatin1(name));
        return widget && widget->isVisible();
    }
    void click(const char* name) {
        auto* widget = find<QWidget>(QString::fromLatin1(name));
        // A wrong name fails here and reports the name, instead of clicking a null widget.
        ASSERT_NE(widget, nullptr) << name;
        QTest::mouseClick(widget, Qt::LeftButton);
    }
    // Counts the refund records that point at the sale.
    int refundsOf(const QString& id) {
        return std::stoi(testkit::scalar(db(), "SELECT COUNT(*) FROM sales WHERE refund_of = '" + id.toStdString() + "'"));
    }

    std::unique_ptr<QCoro::Task<bool>> detail;
};

TEST_F(SaleDetailTest, ThreeUnitsWithOneReturnedLeaveTwoAndRefundAllTakesTwoThirds) {
    insertProducts({{"p1", 10}});
    commit(sale(QStringLiteral("s1"), {{"p1", 3, 10000}}, QStringLiteral("2026-03-14T08:00:00.000Z")));
    ASSERT_FALSE(refundEarlier(QStringLiteral("s1"), 0, 1).isEmpty());

    SaleDetailScreen* screen = open(QStringLiteral("s1"));
    ASSERT_NE(screen, nullptr);
    // Three units at 10000, one of them returned earlier: the line shows 1 returned and 2
    // remaining with nothing selected yet, and the totals show −10000 refunded out of 30000,
    // leaving 20000.
    EXPECT_EQ(text("lineReturned0"), nb("Qaytarilgan: 1 · 10\u00A0000 soʻm"));
    EXPECT_EQ(text("lineRemaining0"), QStringLiteral("2"));
    EXPECT_EQ(text("lineRefund0"), nb("0 soʻm"));
    EXPECT_EQ(text("refundTotal"), nb("0 soʻm"));
    EXPECT_EQ(text("totalsAlreadyRefundedValue"), nb("−10\u00A0000 soʻm"));
    EXPECT_EQ(text("totalsRemainingValue"), nb("20\u00A0000 soʻm"));
    EXPECT_EQ(text("totalsRefund0Value"), nb("−10\u00A0000 soʻm"));
    EXPECT_TRUE(shown("totalsRefund0"));
    EXPECT_FALSE(find<BrandButton>(QStringLiteral("refundButton"))->isActive());  // nothing selected

    auto* toggle = find<QPushButton>(QStringLiteral("refundToggle"));
    EXPECT_EQ(toggle->text(), QStringLiteral("Hammasini qaytarish"));
    // Refund all selects the two remaining units, 2 × 10000 = 20000, two thirds of the 30000 sale,
    // and the toggle switches to clearing.
    click("refundToggle");
    EXPECT_EQ(text("lineRemaining0"), QStringLiteral("0"));
    EXPECT_EQ(text("refundTotal"), nb("20\u00A0000 soʻm"));
    EXPECT_EQ(toggle->text(), QStringLiteral("Tozalash"));
    EXPECT_TRUE(find<BrandButton>(QStringLiteral("refundButton"))->isActive());
}

TEST_F(SaleDetailTest, WhatASaleReturnedInFullAndARefundRecordShow) {
    insertProducts({{"p1", 10}});
    commit(sale(QStringLiteral("s1"), {{"p1", 2, 5000}}, QStringLiteral("2026-03-14T08:00:00.000Z")));
    // Both units are returned earlier, so the sale is fully refunded.
    const QString refundId = refundEarlier(QStringLiteral("s1"), 0, 2);

    open(QStringLiteral("s1"));
    EXPECT_TRUE(shown("fullyRefundedBox"));
    EXPECT_TRUE(shown("lineFully0"));
    // The total of the fully returned line is struck through by its style sheet.
    EXPECT_TRUE(find<QLabel>(QStringLiteral("lineTotal0"))->styleSheet().contains(QStringLiteral("line-through")));
    EXPECT_FALSE(shown("refundToggle"));
    EXPECT_FALSE(shown("lineMinus0"));
    EXPECT_FALSE(shown("refundButton"));
    EXPECT_FALSE(shown("detailRefundCaps"));
    // Escape closes the dialog without a refund, so the stored task yields false.
    QTest::keyClick(find<QWidget>(QStringLiteral("SaleDetailScreen")), Qt::Key_Escape);
    EXPECT_FALSE(await(std::move(*detail)));
    ASSERT_TRUE(waitUntil([&] { return find<SaleDetailScreen>(QStringLiteral("SaleDetailScreen")) == nullptr; }));

    // The refund record itself shows its own heading and who refunded it, with none of the refund
    // controls; its receipt total is the 2 × 5000 that was returned.
    open(refundId);
    EXPECT_EQ(text("detailRefundCaps"), QStringLiteral("QAYTARISH"));
    EXPECT_EQ(text("detailCashier"), QStringLiteral("Qaytargan: K001"));
    for (const char* absent : {"refundToggle", "lineMinus0", "lineReturned0", "refundButton", "fullyRefundedBox",
                               "totalsAlreadyRefunded"}) {
        EXPECT_FALSE(shown(absent)) << absent;
    }
    EXPECT_EQ(text("totalsReceiptValue"), nb("10\u00A0000 soʻm"));
    EXPECT_EQ(text("totalsPayment0Value"), nb("10\u00A0000 soʻm"));
}

TEST_F(SaleDetailTest, AWeighedLineStepsByOneBetweenNothingAndItsWeight) {
    insertProducts({{"cheese", 10}});
    commit(sale(QStringLiteral("s1"), {{"cheese", 1.5, 80000}}, QStringLiteral("2026-03-14T08:00:00.000Z")));
    open(QStringLiteral("s1"));
    // lineRemaining is what stays sold after the selection: minus takes one more unit back and
    // plus puts one back.
    EXPECT_EQ(text("lineRemaining0"), QStringLiteral("1,5"));
    EXPECT_FALSE(shown("linePlus0"));  // already at what can be returned
    struct Step {
        const char* button;
        const char* remaining;
        bool plusShown;
    };
    // Traced from 1.5: minus gives 0.5, then a second minus stops at 0 instead of going below it.
    // Plus gives 1, then stops at the sold 1.5, where plus hides because nothing more can be put
    // back.
    const Step steps[] = {{"lineMinus0", "0,5", true}, {"lineMinus0", "0", true},
                          {"linePlus0", "1", true},    {"linePlus0", "1,5", false}};
    for (const Step& s : steps) {
        click(s.button);
        EXPECT_EQ(text("lineRemaining0"), QString::fromLatin1(s.remaining)) << s.button;
        EXPECT_EQ(shown("linePlus0"), s.plusShown) << s.remaining;
    }
    // Two minus steps from 1.5 reach 0, which selects the whole 1.5 kg: 1.5 × 80000 = 120000, and
    // minus is disabled.
    click("lineMinus0");
    click("lineMinus0");
    EXPECT_FALSE(find<QWidget>(QStringLiteral("lineMinus0"))->isEnabled());  // at 0
    EXPECT_EQ(text("refundTotal"), nb("120\u00A0000 soʻm"));
}

TEST_F(SaleDetailTest, TheConfirmationCountsKindsAndCancellingRecordsNothing) {
    insertProducts({{"p1", 10}, {"p2", 10}});
    commit(sale(QStringLiteral("s1"), {{"p1", 1, 5000}, {"p2", 2, 5000}}, QStringLiteral("2026-03-14T08:00:00.000Z")));
    open(QStringLiteral("s1"));
    click("refundButton");  // disabled: nothing selected
    EXPECT_EQ(dialogs().openedCount(QStringLiteral("confirmRefund")), 0);

    // Refund all selects 1 × 5000 + 2 × 5000 = 15000 across two products, which the confirmation
    // counts as two kinds.
    click("refundToggle");
    click("refundButton");
    ASSERT_TRUE(waitUntil([&] { return find<QLabel>(QStringLiteral("confirmRefundText")) != nullptr; }));
    EXPECT_EQ(text("confirmRefundText"), nb("15\u00A0000 soʻm qaytariladi (2 tur). Qoldiq tiklanadi."));
    // Cancelling writes no refund and releases the busy state.
    click("confirmRefundCancel");
    settle();
    EXPECT_EQ(refundsOf(QStringLiteral("s1")), 0);
    EXPECT_FALSE(find<SaleDetailScreen>(QStringLiteral("SaleDetailScreen"))->isBusy());
}

TEST_F(SaleDetailTest, TwoLinesOfOneProductShareWhatWasReturnedOfIt) {
    insertProducts({{"p1", 10}});
    commit(sale(QStringLiteral("s1"), {{"p1", 2, 4000}, {"p1", 3, 4000}}, QStringLiteral("2026-03-14T08:00:00.000Z")));
    refundEarlier(QStringLiteral("s1"), 0, 1);
    open(QStringLiteral("s1"));
    // Each line of p1 reports the product's one returned unit, and each line's remaining drops by
    // one: 2 → 1 and 3 → 2.
    EXPECT_EQ(text("lineReturned0"), nb("Qaytarilgan: 1 · 4\u00A0000 soʻm"));
    EXPECT_EQ(text("lineReturned1"), nb("Qaytarilgan: 1 · 4\u00A0000 soʻm"));
    EXPECT_EQ(text("lineRemaining0"), QStringLiteral("1"));
    EXPECT_EQ(text("lineRemaining1"), QStringLiteral("2"));
}

TEST_F(SaleDetailTest, ARefundFromTheHistoryPutsItOnTopAndLowersTheDrawersExpectedCash) {
    // An open shift comes from the server, so the sale can be tied to it and the shift's local
    // summary can count it.
    server.on("GET", "/api/v1/shifts/current",
              ScriptedReply::json({{"shift", {{"id", "sh1"}, {"opening_cash", 100000}, {"status", "open"},
                                              {"opened_at", "2026-03-14T04:00:00Z"}}}}));
    const auto shift = container->read(shiftProvider);
    await(shift->refresh());
    ASSERT_TRUE(shift->state().hasOpen());
    insertProducts({{"p1", 10}});
    Sale cash = sale(QStringLiteral("s1"), {{"p1", 3, 10000}}, QStringLiteral("2026-03-14T08:00:00.000Z"));
    cash.shiftId = QStringLiteral("sh1");
    commit(cash);
    const auto shifts = container->read(shiftRepoProvider);
    // Expected cash before the refund, for the same opening cash of 100000.
    const double before = await(shifts->localSummary(QStringLiteral("sh1"), 100000)).expectedCash;

    auto* history = show(new HistoryScreen(*container));
    auto* list = history->findChild<QListView*>(QStringLiteral("historyList"));
    ASSERT_TRUE(waitUntil([&] { return history->model()->rowCount() == 1; }));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    SaleDetailScreen* screen = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        screen = find<SaleDetailScreen>(QStringLiteral("SaleDetailScreen"));
        return screen && !screen->isLoading();
    }));
    click("lineMinus0");
    click("lineMinus0");  // two of three come back
    // Queued before the click so the confirmation answers yes without user input.
    dialogs().queueAnswer<bool>(QStringLiteral("confirmRefund"), true);
    click("refundButton");

    // A confirmed refund closes the dialog, and the window shows the refunded 2 × 10000 in a
    // snack.
    ASSERT_TRUE(waitUntil([&] { return find<SaleDetailScreen>(QStringLiteral("SaleDetailScreen")) == nullptr; }));
    ASSERT_NE(testkit::shownSnack(window.get()), nullptr);
    EXPECT_EQ(testkit::shownSnack(window.get())->message(), nb("Qaytarildi: 20\u00A0000 soʻm"));
    // The history reloads with the refund on top, linked to s1 and to the same shift.
    ASSERT_TRUE(waitUntil([&] { return history->model()->rowCount() == 2; }));
    EXPECT_TRUE(history->model()->saleAt(0)->isRefund());
    EXPECT_EQ(history->model()->saleAt(0)->sale.refundOf, QStringLiteral("s1"));
    EXPECT_EQ(history->model()->saleAt(0)->sale.shiftId, QStringLiteral("sh1"));

    const double after = await(shifts->localSummary(QStringLiteral("sh1"), 100000)).expectedCash;
    // Two units returned at 10000 lower expected cash by 20000; stock goes 10 − 3 sold + 2
    // returned = 9.
    EXPECT_DOUBLE_EQ(after, before - 20000);
    EXPECT_EQ(testkit::scalar(db(), "SELECT stock FROM products WHERE id = 'p1'"), "9.0");
}

TEST_F(SaleDetailTest, AConfirmationGivenTwiceRecordsOneRefund) {
    insertProducts({{"p1", 10}});
    commit(sale(QStringLiteral("s1"), {{"p1", 2, 5000}}, QStringLiteral("2026-03-14T08:00:00.000Z")));
    open(QStringLiteral("s1"));
    click("refundToggle");
    // Two yes answers are queued so a second confirmation, if one opened, would go through; the
    // test still expects only one refund row.
    dialogs().queueAnswer<bool>(QStringLiteral("confirmRefund"), true);
    dialogs().queueAnswer<bool>(QStringLiteral("confirmRefund"), true);
    auto* button = find<QWidget>(QStringLiteral("refundButton"));
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    // The dialog's task yields true once the refund is recorded.
    EXPECT_TRUE(await(std::move(*detail)));
    settle();
    EXPECT_EQ(refundsOf(QStringLiteral("s1")), 1);

    // The same twice straight at the use case, the second asked while the first is written.
    commit(sale(QStringLiteral("s2"), {{"p1", 2, 5000}}, QStringLiteral("2026-03-14T08:05:00.000Z")));
    const auto lines = await(container->read(saleRepoProvider)->saleItems(QStringLiteral("s2")));
    const auto refunds = container->read(refundProvider);
    const StoredSale s2 = row(QStringLiteral("s2"));
    // first is started and left pending while second runs to completion; second comes back as an
    // ignored failure, not as another refund.
    auto first = refunds->refund(s2, {RefundLine{lines.records[0], 2}});
    const Outcome<Sale> second = await(refunds->refund(s2, {RefundLine{lines.records[0], 2}}));
    EXPECT_TRUE(await(std::move(first)).ok());
    EXPECT_TRUE(second.failure().isIgnored());
    EXPECT_EQ(refundsOf(QStringLiteral("s2")), 1);
}

TEST_F(SaleDetailTest, AFailedRefundSaysSoAndKeepsTheSelection) {
    insertProducts({{"p1", 10}});
    commit(sale(QStringLiteral("s1"), {{"p1", 2, 5000}}, QStringLiteral("2026-03-14T08:00:00.000Z")));
    // The trigger makes every insert into the sync queue abort, so the refund write fails.
    testkit::exec(db(), "CREATE TRIGGER refuse_outbox BEFORE INSERT ON sync_queue BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    SaleDetailScreen* screen = open(QStringLiteral("s1"));
    click("refundToggle");
    dialogs().queueAnswer<bool>(QStringLiteral("confirmRefund"), true);
    click("refundButton");
    ASSERT_TRUE(waitUntil([&] { return testkit::shownSnack(window.get()) != nullptr; }));
    EXPECT_EQ(testkit::shownSnack(window.get())->message(), QStringLiteral("Qaytarishda xatolik"));
    EXPECT_FALSE(screen->isBusy());
    // After the failure the selection stays: remaining is still 0, the refund button is still
    // active, and no refund row exists.
    EXPECT_EQ(text("lineRemaining0"), QStringLiteral("0"));
    EXPECT_TRUE(find<BrandButton>(QStringLiteral("refundButton"))->isActive());
    EXPECT_EQ(refundsOf(QStringLiteral("s1")), 0);
}

TEST_F(SaleDetailTest, ThePrintActionShowsTheStoredReceiptAgain) {
    insertProducts({{"p1", 10}});
    // A mixed payment of 6000 cash and 4000 card covers the 2 × 5000 sale.
    commit(sale(QStringLiteral("s1"), {{"p1", 2, 5000}}, QStringLiteral("2026-03-14T08:00:00.000Z"),
                {{"cash", 6000}, {"card", 4000}}));
    open(QStringLiteral("s1"));
    auto* print = find<QToolButton>(QStringLiteral("reprintButton"));
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->toolTip(), QStringLiteral("Chop etish"));
    QTest::mouseClick(print, Qt::LeftButton);
    // Reprinting opens the receipt sheet over the detail dialog and adds no sale row.
    ASSERT_TRUE(waitUntil([&] { return find<QWidget>(QStringLiteral("receiptSheet")) != nullptr; }));
    EXPECT_EQ(dialogs().openedCount(QStringLiteral("receiptSheet")), 1);
    EXPECT_NE(find<SaleDetailScreen>(QStringLiteral("SaleDetailScreen")), nullptr);  // the page stays
    EXPECT_EQ(testkit::scalar(db(), "SELECT COUNT(*) FROM sales"), "1");  // nothing new recorded
}

}  // namespace
}  // namespace savdix
