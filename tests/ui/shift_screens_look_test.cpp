// Pictures of the shift screens and the settings page for people to judge: both themes of the
// standard looks, Uzbek Latin and Russian, at the till sizes. Written to build/screens/.
#include "core/auth/auth_providers.h"
#include "core/shift/shift_report.h"
#include "testkit/await.h"
#include "testkit/scripted_server.h"
#include "testkit/signed_in_cashier.h"
#include "testkit/test_environment.h"
#include "testkit/ui/screenshot.h"
#include "testkit/ui/test_window.h"
#include "ui/kit/dialog_providers.h"
#include "ui/settings/settings_screen.h"
#include "ui/shell/pages.h"
#include "ui/shift/close_shift_sheet.h"
#include "ui/shift/open_shift_screen.h"
#include "ui/shift/shift_report_view.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

namespace savdix {
namespace {

using testkit::ScriptedReply;
using testkit::ScriptedServer;
using testkit::waitUntil;
using json = nlohmann::ordered_json;

// A shift of a busy morning: sales in every way of paying, two refunds.
ShiftReport morningShift(bool closed) {
    // The totals agree. byPayment sums to 4 120 500 + 6 020 000 + 1 346 000 + 1 000 000 = 12 486
    // 500 = totalSales. Cash sales 5 934 000 are cash payments 6 020 000 less refunds 86 000.
    // expectedCash is openingCash 150 000 + 5 934 000 = 6 084 000.
    ShiftReport report;
    report.summary.salesCount = 148;
    report.summary.totalSales = 12'486'500;
    report.summary.refundCount = 2;
    report.summary.refundTotal = 86'000;
    report.summary.cashSales = 5'934'000;
    report.summary.expectedCash = 6'084'000;
    report.summary.byPayment = {{QStringLiteral("card"), 4'120'500},
                                {QStringLiteral("cash"), 6'020'000},
                                {QStringLiteral("click"), 1'346'000},
                                {QStringLiteral("credit"), 1'000'000}};
    report.openingCash = 150'000;
    report.cashierName = QStringLiteral("Dilnoza Karimova");
    report.terminalName = QStringLiteral("Kassa 2");
    report.branchName = QStringLiteral("Chilonzor filiali");
    report.openedAt = QDateTime(QDate(2026, 3, 14), QTime(3, 2), QTimeZone::utc());
    // A closed shift adds a close time and a counted cash of 6 081 500, 2 500 below the expected
    // amount.
    if (closed) {
        report.closed = true;
        report.closedAt = QDateTime(QDate(2026, 3, 14), QTime(13, 47), QTimeZone::utc());
        report.countedCash = 6'081'500;
    }
    return report;
}

class ShiftScreensLookTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The server address is set before the container is made, so every provider talks to the
        // scripted server.
        env.useServer(server.url("/api/v1"));
        container = env.makeContainer();
        // The auth provider is replaced by a SignedInCashier before anything reads it. The cashier
        // is then signed in, so the screens render with a session and no login request.
        container->overrideWith(authProvider, auth);
        auth->signIn(testkit::SignedInCashier::cashier(QStringLiteral("1001"), QStringLiteral("Chilonzor filiali")));
        window = testkit::makeTestWindow();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override {
        // The window goes first so the screens are destroyed before the global look is reset.
        window.reset();
        testkit::resetLook();
    }

    // Every look at every size, through `shoot(look, sizeName)`.
    template <typename Shoot>
    void inEveryLook(Shoot shoot) {
        testkit::inEveryLook(window.get(), shoot);
    }
    void expectPicture(const QString& path) {
        // saveScreenshot returns an empty path when nothing was written, so both checks together
        // confirm the picture exists on disk.
        EXPECT_FALSE(path.isEmpty());
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    }

    ScriptedServer server;
    testkit::TestEnvironment env;
    std::unique_ptr<ProviderContainer> container;
    std::shared_ptr<testkit::SignedInCashier> auth = std::make_shared<testkit::SignedInCashier>();
    std::unique_ptr<QWidget> window;
};

TEST_F(ShiftScreensLookTest, OpenShiftScreen) {
    // The window's layout takes ownership of the screen.
    window->layout()->addWidget(new OpenShiftScreen(*container));
    inEveryLook([&](const testkit::Look& look, const QString& size) {
        expectPicture(testkit::saveScreenshot(window.get(), look, QStringLiteral("open-shift-") + size,
                                              testkit::Shot::window));
    });
}

TEST_F(ShiftScreensLookTest, XAndZReports) {
    // An open shift gives the X report, a closed one the Z report.
    for (const bool closed : {false, true}) {
        ModalOptions options;
        options.name = QStringLiteral("reportSheet");
        // The result handle is captured by the close callback, so the close button completes the
        // sheet. Print is a no-op for pictures.
        auto build = [closed](ModalResult<ModalClosed> result) {
            auto* view = new ShiftReportView(morningShift(closed));
            // The report times are in UTC, and the view shows them in Tashkent time.
            view->setTimeZone(QTimeZone("Asia/Tashkent"));
            view->setOnClose([result] { result.done(ModalClosed{}); });
            view->setOnPrint([] {});
            return view;
        };
        const auto dialogs = container->read(dialogServiceProvider);
        auto sheet = dialogs->sheet<ModalClosed>(window.get(), options, build);
        const QString name = closed ? QStringLiteral("z-report-") : QStringLiteral("x-report-");
        inEveryLook([&](const testkit::Look& look, const QString& size) {
            expectPicture(testkit::saveScreenshot(window.get(), look, name + size, testkit::Shot::window));
        });
        QTest::mouseClick(window->findChild<QWidget*>(QStringLiteral("closeReportButton")), Qt::LeftButton);
        testkit::await(std::move(sheet));
        // The sheet is awaited and its view is gone before the next round, so the Z report is not
        // drawn over the X one.
        ASSERT_TRUE(waitUntil([&] { return window->findChild<ShiftReportView*>() == nullptr; }));
    }
}

TEST_F(ShiftScreensLookTest, CloseShiftSheetBeforeClosing) {
    // The close sheet loads the current shift from the server, so one open shift is scripted here.
    server.on("GET", "/api/v1/shifts/current",
              ScriptedReply::json({{"shift", {{"id", "s1"}, {"opening_cash", 150000},
                                              {"opened_at", "2026-03-14T03:02:00Z"}}}}));
    auto* home = new QWidget();
    window->layout()->addWidget(home);
    auto closing = showCloseShiftSheet(*container, home);
    ASSERT_TRUE(waitUntil([&] { return window->findChild<QWidget*>(QStringLiteral("closeShiftContent")) != nullptr; }));
    auto* field = window->findChild<QLineEdit*>(QStringLiteral("countedCashField"));
    // An amount is typed so the pictures show a filled-in counted-cash field.
    QTest::keyClicks(field, QStringLiteral("148500"));
    inEveryLook([&](const testkit::Look& look, const QString& size) {
        expectPicture(testkit::saveScreenshot(window.get(), look, QStringLiteral("close-shift-") + size,
                                              testkit::Shot::window));
    });
    // Escape dismisses the sheet and completes the pending result being awaited.
    QTest::keyClick(field, Qt::Key_Escape);
    testkit::await(std::move(closing));
}

TEST_F(ShiftScreensLookTest, SettingsPage) {
    auto page = openSettingsPage(*container, window.get());
    SettingsScreen* settings = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        settings = window->findChild<SettingsScreen*>();
        return settings && settings->findChild<QScrollArea*>()->isVisible();
    }));
    auto* scroll = settings->findChild<QScrollArea*>();
    inEveryLook([&](const testkit::Look& look, const QString& size) {
        // Each look is shot twice, at the top and at the bottom of the scroll area, so the whole
        // page is pictured.
        scroll->verticalScrollBar()->setValue(0);
        expectPicture(testkit::saveScreenshot(window.get(), look, QStringLiteral("settings-") + size,
                                              testkit::Shot::window));
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        expectPicture(testkit::saveScreenshot(window.get(), look,
                                              QStringLiteral("settings-end-") + size,
                                              testkit::Shot::window));
    });
    // Escape closes the page, which completes the handle from openSettingsPage.
    QTest::keyClick(settings, Qt::Key_Escape);
    testkit::await(std::move(page));
}

}  // namespace
}  // namespace savdix
