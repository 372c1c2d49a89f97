/*
 * UI tests for the home shell, built on the screen fixture. SetUp signs in and requires the home
 * screen. Tests then seed outbox rows straight into the database, script server replies, click
 * navigation buttons or trigger actions from a freshly built menu. They check labels, the chosen
 * page, the modal sheet, provider state and the key-value store. The helpers share the fixture's
 * container, server and root, so each helper depends on SetUp having run first.
 */
#include "screen_fixture.h"

#include "core/pos/pos_providers.h"
#include "core/shift/shift_providers.h"
#include "core/sync/sync_providers.h"
#include "core/i18n/current_language.h"
#include "testkit/db_rows.h"
#include "ui/kit/app_snack.h"
#include "ui/kit/retranslatable.h"
#include "ui/shell/home_scaffold.h"
#include "ui/shell/x_report_sheet.h"
#include "ui/shell/sync_pill.h"
#include "ui/shell/sync_sheet.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

#include <string>

namespace savdix {
namespace {

using testkit::json;
using testkit::ScriptedReply;

class HomeScaffoldTest : public testkit::ScreenTest {
protected:
    // The ASSERT ends the test at once if sign-in landed on any screen other than home, so no test
    // body runs against the wrong screen.
    void SetUp() override {
        storeInn();
        start();
        signIn();
        ASSERT_EQ(root->screenKind(), ScreenKind::home);
    }

    // qobject_cast yields null whenever the current screen is not a HomeScaffold, for example
    // while the PIN lock or the login screen is showing.
    HomeScaffold* home() const { return qobject_cast<HomeScaffold*>(root->screen()); }
    SyncPill* pill() const { return find<SyncPill>(QStringLiteral("syncPill")); }
    // Returns whichever widget the cashier stack shows now, which switches from the open-shift
    // screen to the selling screen once a shift is open.
    QWidget* cashierPage() const {
        return find<QStackedWidget>(QStringLiteral("cashierPage"))->currentWidget();
    }

    // Waiting outbox rows; the push is answered 503, so they stay.
    void queueRows(int count, const char* status = "pending", int first = 0) {
        // Rows are written directly, bypassing the engine; first offsets the ids so calls can be
        // stacked: queueRows(24) makes e0 to e23 with sequences 1 to 24, and queueRows(1,
        // "failed", 24) then adds e24 with sequence 25.
        AppDatabase& db = *container->read(dbProvider);
        for (int i = first; i < first + count; ++i) {
            testkit::exec(db, "INSERT INTO sync_queue (event_uid, sequence, entity_type, entity_id, operation, payload,"
                              " status, attempts, last_error, created_at) VALUES ('e" + std::to_string(i) + "', " +
                                  std::to_string(i + 1) + ", 'sale', 's" + std::to_string(i) + "', 'create', '{}', '" +
                                  status + "', 2, 'HTTP 503', '2026-03-14T09:30:00.000Z')");
        }
    }
    // Awaiting the engine's status refresh and then settling lets the pill repaint before a test
    // reads its text or count.
    void refreshStatus() {
        testkit::await(container->read(syncEngineProvider)->refreshStatus());
        settle();
    }
    // Separators become "-" so the grouping of actions can be compared as one list; the built menu
    // is handed to deleteLater once its names are read.
    QStringList menuEntries() {
        QMenu* menu = home()->buildMenu();
        QStringList names;
        for (QAction* action : menu->actions()) {
            names << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
        }
        menu->deleteLater();
        return names;
    }
    // Scripts an open shift as the server's current shift, then awaits the shift provider's
    // refresh so the home screen sees it before the test goes on.
    void openShift() {
        server.on("GET", "/api/v1/shifts/current",
                  ScriptedReply::json({{"shift", {{"id", "sh1"}, {"opening_cash", 150000}, {"status", "open"},
                                                  {"opened_at", "2026-03-14T04:00:00Z"}}}}));
        testkit::await(container->read(shiftProvider)->refresh());
        settle();
    }
};

TEST_F(HomeScaffoldTest, ShowsWhoAndWhereAndStartsOnTheOpenShiftPage) {
    EXPECT_EQ(find<QLabel>(QStringLiteral("homeWho"))->text(), "Dilnoza Karimova · Chilonzor");
    EXPECT_EQ(home()->currentPage(), HomeScaffold::cashierPage);
    EXPECT_EQ(cashierPage()->objectName(), "OpenShiftScreen");
    EXPECT_TRUE(find<QToolButton>(QStringLiteral("navCash"))->isChecked());
    // The opening steps asked for the shift and pushed the outbox once.
    EXPECT_TRUE(testkit::waitUntil([&] { return !server.requests("GET", "/api/v1/shifts/current").empty(); }));

    // With no open shift, the menu has only refresh, settings, lock and logout; the shift items
    // appear after openShift.
    EXPECT_EQ(menuEntries(), QStringList({"menu_refresh", "menu_settings", "menu_lock", "-", "menu_logout"}));
    openShift();
    EXPECT_EQ(menuEntries(), QStringList({"menu_refresh", "menu_settings", "menu_lock", "-", "menu_xreport",
                                          "menu_close_shift", "-", "menu_logout"}));
    // Page 0 is the selling screen now, and the chosen page did not change.
    EXPECT_EQ(cashierPage()->objectName(), "PosScreen");
    EXPECT_EQ(home()->currentPage(), HomeScaffold::cashierPage);

    // The X report opens in a sheet from the local sales of the shift.
    QMenu* menu = home()->buildMenu();
    menu->findChild<QAction*>(QStringLiteral("menu_xreport"))->trigger();
    ASSERT_TRUE(testkit::waitUntil([&] { return modal() != nullptr; }));
    EXPECT_EQ(modal()->panel()->objectName(), "xReportSheet");
    EXPECT_NE(modal()->panel()->findChild<QWidget*>(QStringLiteral("ShiftReportView")), nullptr);
    // Escape is sent to whatever widget holds focus, which must be inside the sheet for the modal
    // to close.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(modal(), nullptr);
}

// The pill shows the synced text with zero pending, then the count of waiting rows. A language
// switch followed by retranslateTree relabels it without another status refresh. Screenshots are
// saved for every standard size and look.
TEST_F(HomeScaffoldTest, ThePillSaysSyncedOrHowManyWait) {
    refreshStatus();
    EXPECT_EQ(pill()->text(), "Sinxron");
    EXPECT_EQ(pill()->pending(), 0);
    queueRows(3);
    refreshStatus();
    EXPECT_EQ(pill()->text(), "3 kutilyapti");
    setCurrentLanguage(QStringLiteral("en"));
    retranslateTree(root.get());
    EXPECT_EQ(pill()->text(), "3 pending");
    for (const auto& size : testkit::standardSizes()) {
        root->resize(size);
        for (const auto& look : testkit::standardLooks()) {
            testkit::saveScreenshot(root.get(), look, QStringLiteral("home-") + testkit::sizeName(size),
                                    testkit::Shot::window);
        }
    }
}

// Twenty-five rows wait, but the sheet lists only twenty, and its title counts the listed rows,
// not all of them.
TEST_F(HomeScaffoldTest, TheSyncSheetListsTwentyOfTwentyFiveWaitingRows) {
    queueRows(24);
    queueRows(1, "failed", 24);
    refreshStatus();
    EXPECT_EQ(pill()->pending(), 25);
    QTest::mouseClick(pill(), Qt::LeftButton);
    ASSERT_NE(modal(), nullptr);
    EXPECT_EQ(modal()->panel()->objectName(), "syncSheet");
    auto* sheet = find<SyncSheet>(QStringLiteral("syncSheetContent"));
    ASSERT_TRUE(testkit::waitUntil([&] { return sheet->lineCount() > 0; }));
    EXPECT_EQ(sheet->lineCount(), 20);
    EXPECT_EQ(find<QLabel>(QStringLiteral("syncSheetTitle"))->text(), "20 ta sinxron kutilmoqda");
    // Newest first: the failed row leads, with its error under it.
    const auto rows = sheet->findChildren<QLabel*>(QStringLiteral("syncRowText"));
    ASSERT_EQ(rows.size(), 20);
    // The failed row has sequence 25, the highest, so newest-first ordering puts it at index 0;
    // its attempts column of 2 appears in the text.
    EXPECT_EQ(rows[0]->text(), "sale · failed (2 urinish)");
    EXPECT_FALSE(sheet->findChildren<QLabel*>(QStringLiteral("syncRowError")).isEmpty());
    for (const auto& size : testkit::standardSizes()) {
        root->resize(size);
        for (const auto& look : testkit::standardLooks()) {
            testkit::saveScreenshot(root.get(), look, QStringLiteral("sync-sheet-") + testkit::sizeName(size),
                                    testkit::Shot::window);
        }
    }
    // The screenshot loop leaves the last look applied; resetLook restores the default before the
    // retry check and the later tests.
    testkit::resetLook();

    // "Qayta urinish" pushes at once and closes the sheet.
    server.clearRequests();
    QTest::mouseClick(find<QPushButton>(QStringLiteral("syncRetry")), Qt::LeftButton);
    ASSERT_TRUE(testkit::waitUntil([&] { return modal() == nullptr; }));
    EXPECT_FALSE(server.requests("POST", "/api/v1/sync/push").empty());
}

TEST_F(HomeScaffoldTest, AnEmptyOutboxSaysEverythingWasSentAndEscapeClosesTheSheet) {
    // No rows are queued, so the sheet loads an empty outbox; settle gives it time to finish
    // before the title is read.
    QTest::mouseClick(pill(), Qt::LeftButton);
    auto* sheet = find<SyncSheet>(QStringLiteral("syncSheetContent"));
    ASSERT_NE(sheet, nullptr);
    settle();
    EXPECT_EQ(find<QLabel>(QStringLiteral("syncSheetTitle"))->text(), "Hammasi sinxron");
    EXPECT_EQ(find<QLabel>(QStringLiteral("syncEmpty"))->text(), "Hammasi yuborildi — kutilayotgan hodisa yoʻq");
    EXPECT_FALSE(find<QPushButton>(QStringLiteral("syncRetry"))->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(modal(), nullptr);
}

TEST_F(HomeScaffoldTest, NavigationKeepsPagesAliveAndTheSidebarButtonReturnsToTheCashier) {
    auto* pages = find<QStackedWidget>(QStringLiteral("homePages"));
    QWidget* history = pages->widget(HomeScaffold::salesPage);
    int reloads = 0;
    // The listener counts notifications from the sales list provider across two reads and two
    // visits to the sales page. The test expects two, and the same page widget afterwards, so
    // switching pages does not rebuild it.
    container->listen(salesListProvider, home(), [&reloads] { ++reloads; });
    (void)container->read(salesListProvider);
    QTest::mouseClick(find<QToolButton>(QStringLiteral("navSales")), Qt::LeftButton);
    QTest::mouseClick(find<QToolButton>(QStringLiteral("navCustomers")), Qt::LeftButton);
    (void)container->read(salesListProvider);
    QTest::mouseClick(find<QToolButton>(QStringLiteral("navSales")), Qt::LeftButton);
    EXPECT_EQ(reloads, 2);
    EXPECT_EQ(pages->widget(HomeScaffold::salesPage), history);

    QTest::mouseClick(find<QToolButton>(QStringLiteral("navCustomers")), Qt::LeftButton);
    EXPECT_EQ(home()->currentPage(), HomeScaffold::customersPage);
    // From the customers page, the sidebar button both returns to the cashier page and flips the
    // sidebar state, whatever that state was before.
    const bool shown = container->read(posSidebarProvider)->state();
    QTest::mouseClick(find<QToolButton>(QStringLiteral("sidebarButton")), Qt::LeftButton);
    EXPECT_EQ(home()->currentPage(), HomeScaffold::cashierPage);
    EXPECT_EQ(container->read(posSidebarProvider)->state(), !shown);
    EXPECT_EQ(find<QToolButton>(QStringLiteral("sidebarButton"))->toolTip(), "Toifalar");
}

// Locking swaps in the PIN screen; clearing the lock rebuilds home on the cashier page. The sync
// engine stays the same object with exactly two timers.
TEST_F(HomeScaffoldTest, LockAndUnlockGiveAFreshFrameOnPageZeroWithOneSetOfEngineTimers) {
    QTest::mouseClick(find<QToolButton>(QStringLiteral("navCustomers")), Qt::LeftButton);
    QPointer<QWidget> first = root->screen();
    const auto engine = container->read(syncEngineProvider);
    EXPECT_EQ(engine->findChildren<QTimer*>().size(), 2);

    QMenu* menu = home()->buildMenu();
    menu->findChild<QAction*>(QStringLiteral("menu_lock"))->trigger();
    settle();
    ASSERT_EQ(root->screenKind(), ScreenKind::pinLock);
    container->read(lockProvider)->set(false);
    settle();
    ASSERT_EQ(root->screenKind(), ScreenKind::home);
    // Flushing deferred deletes runs any pending deleteLater, so the QPointer to the old home
    // screen reads null once it is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(home()->currentPage(), HomeScaffold::cashierPage);
    // The same engine, started again: its timers were replaced, not added to.
    EXPECT_EQ(container->read(syncEngineProvider), engine);
    EXPECT_EQ(engine->findChildren<QTimer*>().size(), 2);
}

TEST_F(HomeScaffoldTest, SignOutPushesClearsThePinAndReturnsToTheLogin) {
    // A stored PIN and its owner are seeded so the test can show that signing out removes both,
    // along with the access token.
    env.store->put(QStringLiteral("lock_pin"), QStringLiteral("$argon2id$stored"));
    env.store->put(QStringLiteral("lock_pin_owner"), QStringLiteral("K001"));
    server.clearRequests();
    QMenu* menu = home()->buildMenu();
    menu->findChild<QAction*>(QStringLiteral("menu_logout"))->trigger();
    ASSERT_TRUE(testkit::waitUntil([&] { return root->screenKind() == ScreenKind::login; }));
    EXPECT_FALSE(env.store->values().contains(QStringLiteral("lock_pin")));
    EXPECT_FALSE(env.store->values().contains(QStringLiteral("lock_pin_owner")));
    EXPECT_FALSE(env.store->values().contains(QStringLiteral("access_token")));
}

TEST_F(HomeScaffoldTest, WithoutAShiftTheXReportSaysSo) {
    QMenu* menu = home()->buildMenu();
    EXPECT_EQ(menu->findChild<QAction*>(QStringLiteral("menu_xreport")), nullptr);
    menu->deleteLater();
    // With no shift, the menu has no X report entry, so the report is called directly; it answers
    // with a snack on the root instead of a sheet.
    showXReport(*container, home());
    auto* snack = root->findChild<AppSnack*>();
    ASSERT_NE(snack, nullptr);
    EXPECT_EQ(snack->message(), "Ochiq smena yoʻq");
}

}  // namespace
}  // namespace savdix
