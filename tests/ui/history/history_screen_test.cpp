/*
 * Tests the sales history screen on top of the shared records fixture. Each test seeds sales and
 * refunds through the sale repository, shows the screen and waits for its list area to stop
 * loading. It then reads the list model back in display order through shownIds while filter chips
 * are clicked and search text is typed with QTest. Further tests check the row texts built by
 * saleRowTexts, the synced flag after a scripted push acknowledgement and a reload, opening the
 * detail dialog, and the error message after a failed read.
 */
#include "records_fixture.h"

#include "core/format/date_text.h"
#include "core/sync/sync_providers.h"
#include "ui/history/history_screen.h"
#include "ui/history/sale_list_model.h"
#include "ui/kit/list_area.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

namespace savdix {
namespace {

using testkit::await;
using testkit::ScriptedReply;
using testkit::waitUntil;

// Collects the row ids from first to last, so the order the screen shows is part of every
// comparison.
QStringList shownIds(const HistoryScreen& screen) {
    QStringList ids;
    for (int i = 0; i < screen.model()->rowCount(); ++i) {
        ids << screen.model()->saleAt(i)->id();
    }
    return ids;
}

class HistoryScreenTest : public testkit::RecordsScreenTest {
protected:
    // Waits for the first load to end so tests read a filled model; the ListArea is found by type,
    // so the screen must contain one.
    HistoryScreen* showHistory() {
        auto* screen = show(new HistoryScreen(*container));
        EXPECT_TRUE(waitUntil([&] { return !screen->findChild<ListArea*>()->isLoadingShown(); }));
        return screen;
    }
    QLineEdit* searchField() { return find<QLineEdit>(QStringLiteral("historySearch")); }
    void chooseType(const char* chip) {
        QTest::mouseClick(find<QPushButton>(QString::fromLatin1(chip)), Qt::LeftButton);
    }
    // Clears before typing so each case's text replaces the previous one; keyClicks sends real key
    // events, so the field's change handling runs.
    void search(const QString& text) {
        searchField()->clear();
        QTest::keyClicks(searchField(), text);
    }
};

TEST_F(HistoryScreenTest, TypeChipsAndSearchNarrowTheCashiersOwnRecords) {
    insertProducts({{"p1", 50}, {"p2", 50}});
    // fraction totals 1 × 12345.6 and round totals 2 × 57500 = 115000; theirs is rung up by
    // cashier u2, who is not the signed-in cashier.
    commit(sale(QStringLiteral("fraction"), {{"p1", 1, 12345.6}}, QStringLiteral("2026-03-14T08:00:00.000Z")));
    commit(sale(QStringLiteral("round"), {{"p2", 2, 57500}}, QStringLiteral("2026-03-14T08:10:00.000Z")));
    commit(sale(QStringLiteral("theirs"), {{"p1", 1, 12345.6}}, QStringLiteral("2026-03-14T08:20:00.000Z"), {},
                QStringLiteral("u2")));
    // Refunds one of round's two units as the signed-in cashier; the refund is a new record with a
    // generated id, which is read back from the result.
    const auto refunds = container->read(saleRepoProvider);
    const RecordList<SaleItem> lines = await(refunds->saleItems(QStringLiteral("round")));
    const auto refund = await(refunds->refund(QStringLiteral("b1"), QStringLiteral("K001"), QStringLiteral("u1"),
                                              stored(sale(QStringLiteral("round"), {{"p2", 2, 57500}},
                                                          QStringLiteral("2026-03-14T08:10:00.000Z"))),
                                              {RefundLine{lines.records[0], 1}}, std::nullopt, QStringLiteral("t1")));
    ASSERT_TRUE(refund.has_value());
    const QString refundId = refund->id;

    HistoryScreen* screen = showHistory();
    struct Case {
        const char* name;
        const char* chip;
        QString search;
        QStringList shown;
    };
    // The cases run in order on one screen. 12345.6 shows rounded as 12346, so 12346 finds it
    // while the raw digits 123456 do not. 5000 occurs inside 115000 but not in 12345.6 or in the
    // refund's 57500. The refund is the newest record, so it heads the full list.
    const Case cases[] = {
        {"all, newest first; another cashier's sale is absent", "historyFilterAll", QString(),
         {refundId, QStringLiteral("round"), QStringLiteral("fraction")}},
        {"refunds only", "historyFilterRefund", QString(), {refundId}},
        {"sales only", "historyFilterSale", QString(), {QStringLiteral("round"), QStringLiteral("fraction")}},
        {"blanks show everything of the type", "historyFilterSale", QStringLiteral("   "),
         {QStringLiteral("round"), QStringLiteral("fraction")}},
        {"12345.6 is found by 12346", "historyFilterAll", QStringLiteral("12346"), {QStringLiteral("fraction")}},
        {"but not by 123456", "historyFilterAll", QStringLiteral("123456"), {}},
        {"digits inside a total", "historyFilterAll", QStringLiteral("5000"), {QStringLiteral("round")}},
        {"letters find nothing without receipt numbers", "historyFilterAll", QStringLiteral("abc"), {}},
        {"the local date of every record of the day", "historyFilterRefund",
         formatLocalDateTime(QStringLiteral("2026-03-14T09:30:00.000Z")).left(10), {refundId}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chooseType(c.chip);
        search(c.search);
        EXPECT_EQ(shownIds(*screen), c.shown);
        // An empty result hides the list and shows the message label instead.
        EXPECT_EQ(screen->findChild<ListArea*>()->isListShown(), !c.shown.isEmpty());
        if (c.shown.isEmpty()) {
            EXPECT_EQ(find<QLabel>(QStringLiteral("historyListMessage"))->text(), QStringLiteral("Chek topilmadi"));
        }
    }

    // The clear button shows only with a search, and empties it.
    QAction* clear = searchField()->findChild<QAction*>(QStringLiteral("historySearchClear"));
    // The clear action sits on the search field; it is visible because the last case left the date
    // text in the field.
    ASSERT_NE(clear, nullptr);
    EXPECT_TRUE(clear->isVisible());
    clear->trigger();
    EXPECT_TRUE(searchField()->text().isEmpty());
    EXPECT_FALSE(clear->isVisible());
    EXPECT_EQ(shownIds(*screen), (QStringList{refundId}));  // the refund chip is still chosen
}

// saleRowTexts is a free function, so no screen is needed. 1234567.25 is grouped with non-breaking
// spaces and a decimal comma. 09:07 UTC shows as 14:07 in the Tashkent zone, and two spaces
// separate the date from the time.
TEST_F(HistoryScreenTest, AnEntrySaysAmountDateWithTwoBlanksAndWhoSoldOrRefunded) {
    StoredSale record = stored(sale(QStringLiteral("s"), {{"p1", 1, 1234567.25}}, QStringLiteral("2026-03-05T09:07:00.000Z")));
    const QTimeZone tashkent("Asia/Tashkent");
    SaleRowTexts texts = saleRowTexts(record, tashkent);
    EXPECT_EQ(texts.title, QString::fromUtf8("1\u00A0234\u00A0567,25 soʻm"));
    EXPECT_EQ(texts.subtitle, QString::fromUtf8("05.03.2026  14:07  ·  Sotdi: K001"));
    EXPECT_EQ(texts.tag, QStringLiteral("Sotuv"));

    record.sale.type = QStringLiteral("refund");
    // An unparseable timestamp drops the date and time, so the subtitle starts with the separator;
    // the tag follows the record's type.
    record.sale.soldAt = QStringLiteral("garbled");
    texts = saleRowTexts(record, tashkent);
    EXPECT_EQ(texts.subtitle, QString::fromUtf8("  ·  Qaytardi: K001"));
    EXPECT_EQ(texts.tag, QStringLiteral("Qaytarish"));

    // Without a cashier code the subtitle is empty, even though the type is still known.
    record.sale.cashierCode.reset();
    EXPECT_EQ(saleRowTexts(record, tashkent).subtitle, QString());
}

TEST_F(HistoryScreenTest, TheCloudTurnsDoneOnceTheServerAcknowledgedAndTheListIsRead) {
    insertProducts({{"p1", 50}});
    commit(sale(QStringLiteral("s1"), {{"p1", 1, 9000}}, QStringLiteral("2026-03-14T08:00:00.000Z")));
    HistoryScreen* screen = showHistory();
    ASSERT_EQ(screen->model()->rowCount(), 1);
    EXPECT_FALSE(screen->model()->saleAt(0)->isSynced());

    // The queued event's uid is read so the scripted reply acknowledges exactly that event;
    // otherwise the fixture answers pushes with 503.
    const std::string uid = testkit::scalar(db(), "SELECT event_uid FROM sync_queue");
    server.on("POST", "/api/v1/sync/push",
              ScriptedReply::json({{"results", nlohmann::ordered_json::array({{{"event_uid", uid}, {"status", "applied"},
                                                                                {"error", nullptr}}})}}));
    // If the status did not change, the failure message shows how many pushes arrived and the
    // queue row's state.
    await(container->read(syncEngineProvider)->flush());
    ASSERT_EQ(testkit::scalar(db(), "SELECT sync_status FROM sales WHERE id = 's1'"), "synced")
        << server.requests("POST", "/api/v1/sync/push").size() << " pushes; queue: "
        << testkit::scalar(db(), "SELECT status || ' ' || IFNULL(last_error, '') FROM sync_queue");
    // The model still holds the row as it was read before the flush; F5 on the list reloads it,
    // and only then does the row report synced.
    QTest::keyClick(screen->findChild<QListView*>(QStringLiteral("historyList")), Qt::Key_F5);
    ASSERT_TRUE(waitUntil([&] { return screen->model()->rowCount() == 1 && screen->model()->saleAt(0)->isSynced(); }));
}

TEST_F(HistoryScreenTest, ATapOpensTheRecordAndAFailedReadSaysSo) {
    insertProducts({{"p1", 50}});
    commit(sale(QStringLiteral("s1"), {{"p1", 1, 9000}}, QStringLiteral("2026-03-14T08:00:00.000Z")));
    HistoryScreen* screen = showHistory();
    auto* list = screen->findChild<QListView*>(QStringLiteral("historyList"));
    // An empty answer is queued so the detail dialog returns at once instead of waiting for input,
    // and the test can count that it opened.
    dialogs().queueAnswer<bool>(QStringLiteral("saleDetail"), std::nullopt);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    EXPECT_EQ(dialogs().openedCount(QStringLiteral("saleDetail")), 1);

    // Dropping the sale tables makes the next read fail, which exposes the list's error path.
    testkit::exec(db(), "DROP TABLE payments");
    testkit::exec(db(), "DROP TABLE sale_items");
    testkit::exec(db(), "DROP TABLE sales");
    // The refresh button reloads the list; once loading ends, the message label carries the error
    // prefix.
    QTest::mouseClick(find<QWidget>(QStringLiteral("historyRefresh")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !screen->findChild<ListArea*>()->isLoadingShown(); }));
    EXPECT_TRUE(find<QLabel>(QStringLiteral("historyListMessage"))->text().startsWith(QStringLiteral("Xatolik: ")));
}

}  // namespace
}  // namespace savdix
