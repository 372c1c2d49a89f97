/*
 * Drives the shift screens through a ScriptedServer and checks both the requests they send and
 * what they show: opening a shift, the shift report, and the close-shift sheet with its Z report.
 * Each test builds a container whose auth provider is a signed-in cashier, and puts screens in one
 * shown window so snacks can be found on it. The open and close flows are asynchronous, so each
 * test waits on the shift provider's state, on a snack, or on a report row before it asserts. Test
 * cases that loop clear the recorded requests and drop their widgets between iterations.
 */
#include "core/auth/auth_providers.h"
#include "core/shift/shift_providers.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme_def.h"
#include "testkit/await.h"
#include "testkit/scripted_server.h"
#include "testkit/signed_in_cashier.h"
#include "testkit/test_environment.h"
#include "testkit/ui/snacks.h"
#include "ui/kit/app_snack.h"
#include "ui/kit/app_theme.h"
#include "ui/kit/dialog_providers.h"
#include "ui/kit/style_roles.h"
#include "ui/shift/close_shift_sheet.h"
#include "ui/shift/open_shift_screen.h"
#include "ui/shift/shift_report_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace savdix {
namespace {

using testkit::await;
using testkit::ScriptedReply;
using testkit::ScriptedServer;
using testkit::waitUntil;
using json = nlohmann::ordered_json;

// Wraps UTF-8 literals so that expected texts holding a no-break space, a minus sign or other
// non-ASCII characters compare exactly.
QString nb(const char* text) { return QString::fromUtf8(text); }

// Style roles are read back from the "appRole" dynamic property, which is how the tests check
// colour roles without looking at pixels.
QString roleOf(const QWidget* widget) { return widget->property("appRole").toString(); }

using testkit::shownSnack;

class ShiftScreensTest : public ::testing::Test {
protected:
    // Colours are applied before AppTheme builds the application style, and the server URL is set
    // before makeContainer. The same shared auth object is handed to the container and then signed
    // in, so the container sees the signed-in session.
    void SetUp() override {
        AppColors::apply(themeById(QStringLiteral("emerald")));
        AppTheme::apply(*qApp);
        env.useServer(server.url("/api/v1"));
        container = env.makeContainer();
        container->overrideWith(authProvider, auth);
        PosSession session = testkit::SignedInCashier::cashier(QStringLiteral("1001"));
        // The name set here is the one the Z report's cashier row shows in the closing test.
        session.userName = QStringLiteral("Dilnoza");
        auth->signIn(session);
        window = std::make_unique<QWidget>();
        window->resize(1024, 768);
        // The layout is parented to the window; show() relies on window->layout() existing.
        new QVBoxLayout(window.get());
    }
    // AppTheme::apply sets an application-wide style sheet, so it is cleared here so that it does
    // not leak into later tests.
    void TearDown() override { qApp->setStyleSheet(QString()); }

    template <typename W>
    W* show(W* screen) {
        window->layout()->addWidget(screen);
        window->show();
        // EXPECT, not ASSERT, because gtest's ASSERT macros can only be used in functions that
        // return void.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return screen;
    }
    // Gives the shift the id "s1", which the close tests' endpoint path uses.
    static json shiftJson(double openingCash) {
        return {{"id", "s1"}, {"opening_cash", openingCash}, {"status", "open"},
                {"opened_at", "2026-03-14T04:30:00Z"}};
    }

    ScriptedServer server;
    testkit::TestEnvironment env;
    std::unique_ptr<ProviderContainer> container;
    std::shared_ptr<testkit::SignedInCashier> auth = std::make_shared<testkit::SignedInCashier>();
    std::unique_ptr<QWidget> window;
};

TEST_F(ShiftScreensTest, OpensAShiftWithTheTypedOpeningCash) {
    struct Case {
        const char* name;
        const char* typed;  // nullptr: the "0" the field starts with
        double sent;
    };
    const Case cases[] = {{"as it starts", nullptr, 0}, {"typed", "150000", 150000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case checks for exactly one open request, so requests from the previous case are
        // cleared first.
        server.clearRequests();
        server.on("POST", "/api/v1/shifts/open", ScriptedReply::json({{"shift", shiftJson(c.sent)}}));
        container->read(shiftProvider);  // fresh state holder per case below
        auto* screen = show(new OpenShiftScreen(*container));
        auto* field = screen->findChild<QLineEdit*>(QStringLiteral("openingCashField"));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->text(), QStringLiteral("0"));
        if (c.typed) {
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, QString::fromLatin1(c.typed));
            // The field regroups what is typed: "150000" is shown as "150 000" with a no-break
            // space, while the request still carries the plain number 150000.
            EXPECT_EQ(field->text(), nb("150\u00A0000"));
        }
        QTest::mouseClick(screen->findChild<QWidget*>(QStringLiteral("openShiftButton")), Qt::LeftButton);
        // The open request is answered asynchronously, so the test waits until the provider's
        // state reports an open shift.
        ASSERT_TRUE(waitUntil([&] { return container->read(shiftProvider)->state().hasOpen(); }));

        const auto requests = server.requests("POST", "/api/v1/shifts/open");
        ASSERT_EQ(requests.size(), 1u);
        const json body = requests[0].json();
        // The branch and terminal ids come from the signed-in cashier session, not from the
        // screen.
        EXPECT_EQ(body["branch_id"], "b1");
        EXPECT_EQ(body["terminal_id"], "t1");
        EXPECT_TRUE(body["opening_cash"].is_number());
        EXPECT_EQ(body["opening_cash"].get<double>(), c.sent);
        AppSnack* snack = shownSnack(window.get());
        ASSERT_NE(snack, nullptr);
        EXPECT_EQ(snack->message(), QStringLiteral("Smena ochildi"));

        // Deleting the screen takes it out of the window's layout. Together with the invalidate
        // that follows, this means the next case starts with no open shift and a new screen whose
        // field again shows "0".
        delete screen;
        container->invalidate(shiftProvider);
    }
}

TEST_F(ShiftScreensTest, AFailedOpeningShowsTheServersReasonAndKeepsTheAmount) {
    // A 422 reply whose message is expected in the error snack as "Xato (422): " followed by the
    // server's text.
    server.on("POST", "/api/v1/shifts/open",
              ScriptedReply::json({{"message", "Smena allaqachon ochiq"}}, 422));
    auto* screen = show(new OpenShiftScreen(*container));
    auto* field = screen->findChild<QLineEdit*>(QStringLiteral("openingCashField"));
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("25000"));
    QTest::keyClick(field, Qt::Key_Return);  // Enter opens as the button does

    ASSERT_TRUE(waitUntil([&] { return shownSnack(window.get()) != nullptr; }));
    EXPECT_EQ(shownSnack(window.get())->message(), QStringLiteral("Xato (422): Smena allaqachon ochiq"));
    EXPECT_EQ(shownSnack(window.get())->color(), 0xFFDC2626u);
    // After the failure the typed amount stays in its formatted form, so the cashier can retry
    // without typing it again.
    EXPECT_EQ(field->text(), nb("25\u00A0000"));
    EXPECT_FALSE(container->read(shiftProvider)->state().hasOpen());
}

TEST_F(ShiftScreensTest, TheReportShowsRefundsOnlyWhenThereAreSomeAndMethodsAsTheyCame) {
    ShiftReport report;
    report.summary.salesCount = 3;
    report.summary.totalSales = 45000;
    report.summary.byPayment = {{QStringLiteral("cash"), 30000}, {QStringLiteral("uzum_nasiya"), 15000}};
    auto* view = show(new ShiftReportView(report));
    // With refundCount and refundTotal left at zero, both refund rows are absent, not shown as
    // zero.
    EXPECT_EQ(view->valueOf(QStringLiteral("Qaytarishlar")), nullptr);
    EXPECT_EQ(view->valueOf(QStringLiteral("Qaytarish summasi")), nullptr);
    ASSERT_NE(view->valueOf(QStringLiteral("uzum_nasiya")), nullptr);
    // Report amounts use a comma as the thousands separator, unlike the input fields, which use a
    // no-break space.
    EXPECT_EQ(view->valueOf(QStringLiteral("uzum_nasiya"))->text(), nb("15,000 soʻm"));
    // The dash placeholder only appears when there are no payment methods.
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("reportPlaceholder")), nullptr);

    report.summary.refundCount = 1;
    report.summary.refundTotal = 5000;
    report.summary.byPayment.clear();
    // setReport rebuilds the rows of the existing view.
    view->setReport(report);
    ASSERT_NE(view->valueOf(QStringLiteral("Qaytarish summasi")), nullptr);
    // Refunds are shown negated with a U+2212 minus and the "danger" role.
    EXPECT_EQ(view->valueOf(QStringLiteral("Qaytarish summasi"))->text(), nb("\u22125,000 soʻm"));
    EXPECT_EQ(roleOf(view->valueOf(QStringLiteral("Qaytarish summasi"))), QStringLiteral("danger"));
    // The net row is sales minus refunds: 45,000 − 5,000 = 40,000.
    EXPECT_EQ(view->valueOf(QStringLiteral("Sof savdo"))->text(), nb("40,000 soʻm"));
    auto* dash = view->findChild<QLabel*>(QStringLiteral("reportPlaceholder"));
    ASSERT_NE(dash, nullptr) << "no payments: a dash";
    EXPECT_EQ(dash->text(), nb("—"));
    EXPECT_TRUE(dash->isVisible());
}

TEST_F(ShiftScreensTest, TheReportShowsTheOpeningInLocalTime) {
    ShiftReport report;
    report.openedAt = QDateTime(QDate(2026, 3, 14), QTime(4, 30), QTimeZone::utc());
    auto* view = show(new ShiftReportView(report));
    // The time zone is set after construction, so the view re-renders the opening time: 04:30 UTC
    // is shown as 09:30 in a zone five hours ahead.
    view->setTimeZone(QTimeZone("Asia/Tashkent"));
    ASSERT_NE(view->valueOf(QStringLiteral("Ochildi")), nullptr);
    EXPECT_EQ(view->valueOf(QStringLiteral("Ochildi"))->text(), QStringLiteral("14.03.2026 09:30"));
}

TEST_F(ShiftScreensTest, ClosingShowsTheZReportWithTheDifferenceInItsColour) {
    struct Case {
        const char* counted;
        const char* shown;
        const char* role;
    };
    // Opened with 50 000 and nothing sold on this till: 50 000 are expected.
    const Case cases[] = {{"50000", "+0 soʻm", "success"},
                          {"52000", "+2,000 soʻm", "warning"},
                          {"49000", "-1,000 soʻm", "danger"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counted);
        // The routes are registered again on each iteration, and the current-shift reply supplies
        // opening cash 50,000 with an empty summary.
        server.on("GET", "/api/v1/shifts/current",
                  ScriptedReply::json({{"shift", shiftJson(50000)}, {"summary", json::object()}}));
        server.on("POST", "/api/v1/shifts/s1/close", ScriptedReply::json({{"summary", json::object()}}));
        auto* home = show(new QWidget());

        // The returned handle completes only once the sheet has been dismissed, which is why it is
        // awaited after the done button is clicked.
        auto closing = showCloseShiftSheet(*container, home);
        QWidget* sheet = nullptr;
        // The sheet is built after the current shift has been fetched, so its content is polled
        // for, not looked up straight away.
        ASSERT_TRUE(waitUntil([&] {
            sheet = window->findChild<QWidget*>(QStringLiteral("closeShiftContent"));
            return sheet != nullptr;
        }));
        auto* view = sheet->findChild<ShiftReportView*>();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->valueOf(QStringLiteral("Kassir"))->text(), QStringLiteral("Dilnoza"));
        EXPECT_EQ(view->valueOf(QStringLiteral("Kutilgan kassa"))->text(), nb("50,000 soʻm"));
        // The empty summary object means there are no payment methods, so the dash placeholder is
        // present.
        EXPECT_NE(view->findChild<QLabel*>(QStringLiteral("reportPlaceholder")), nullptr);

        auto* field = sheet->findChild<QLineEdit*>(QStringLiteral("countedCashField"));
        QTest::keyClicks(field, QString::fromLatin1(c.counted));
        QTest::mouseClick(sheet->findChild<QWidget*>(QStringLiteral("closeShiftButton")), Qt::LeftButton);
        // The difference row only exists once the close request has been answered, so its
        // appearance marks the end of closing.
        ASSERT_TRUE(waitUntil([&] { return view->valueOf(QStringLiteral("Farq")) != nullptr; }));

        const auto requests = server.requests("POST", "/api/v1/shifts/s1/close");
        ASSERT_EQ(requests.size(), 1u);
        // The request sends the counted cash as a number, for example "52000" → 52000.0.
        EXPECT_EQ(requests[0].json()["counted_cash"].get<double>(),
                  QString::fromLatin1(c.counted).toDouble());
        QLabel* difference = view->valueOf(QStringLiteral("Farq"));
        // The difference is counted minus expected: 52,000 − 50,000 = +2,000 (warning), 49,000 −
        // 50,000 = -1,000 (danger), and an exact count shows +0 (success).
        EXPECT_EQ(difference->text(), nb(c.shown));
        EXPECT_EQ(roleOf(difference), QString::fromLatin1(c.role));
        // Once closed, the sheet turns into a read-only Z report, so the counted-cash input is
        // hidden.
        EXPECT_FALSE(field->isVisible());
        // The opening time captured when the sheet opened stays on the Z report.
        ASSERT_NE(view->valueOf(QStringLiteral("Ochildi")), nullptr);
        // The closing time is added to the report after a successful close.
        EXPECT_NE(view->valueOf(QStringLiteral("Yopildi")), nullptr);
        EXPECT_FALSE(container->read(shiftProvider)->state().hasOpen());

        auto* done = view->findChild<QPushButton*>(QStringLiteral("closeReportButton"));
        ASSERT_TRUE(done && done->isVisible());
        QTest::mouseClick(done, Qt::LeftButton);
        await(std::move(closing));
        // The throwaway home widget is removed so that the next iteration shows a new one in the
        // same layout.
        delete home;
        ASSERT_TRUE(waitUntil([&] {
            return window->findChild<QWidget*>(QStringLiteral("closeShiftContent")) == nullptr;
        })) << "the sheet has gone";
        // Clearing here keeps the next case's single-request check from counting this case's close
        // request.
        server.clearRequests();
    }
}

TEST_F(ShiftScreensTest, AFailedCloseKeepsTheSheetAndSaysWhy) {
    server.on("GET", "/api/v1/shifts/current",
              ScriptedReply::json({{"shift", shiftJson(10000)}}));
    // The server drops the connection, so the close fails at the network level, with no HTTP
    // status.
    server.on("POST", "/api/v1/shifts/s1/close", ScriptedReply::drop());
    auto* home = show(new QWidget());
    auto closing = showCloseShiftSheet(*container, home);
    QWidget* sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        sheet = window->findChild<QWidget*>(QStringLiteral("closeShiftContent"));
        return sheet != nullptr;
    }));
    auto* field = sheet->findChild<QLineEdit*>(QStringLiteral("countedCashField"));
    // The sheet gives the counted-cash field keyboard focus, so Return in it submits without a
    // click.
    ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); })) << "the field takes the keys";
    QTest::keyClicks(field, QStringLiteral("10000"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] {
        AppSnack* snack = shownSnack(window.get());
        return snack && snack->message() == QStringLiteral("Internetga ulanib boʻlmadi");
    })) << (shownSnack(window.get()) ? shownSnack(window.get())->message().toStdString() : "no snack")
        << " requests: " << server.requests("POST", "/api/v1/shifts/s1/close").size();
    EXPECT_TRUE(field->isVisible());
    // The sheet stays open with the typed amount still formatted, and no difference row is added.
    EXPECT_EQ(field->text(), nb("10\u00A0000"));
    EXPECT_EQ(sheet->findChild<ShiftReportView*>()->valueOf(QStringLiteral("Farq")), nullptr);
    // Escape dismisses the sheet, which lets the pending handle complete.
    QTest::keyClick(sheet, Qt::Key_Escape);
    await(std::move(closing));
}

TEST_F(ShiftScreensTest, WithoutAnOpenShiftNoSheetOpens) {
    server.on("GET", "/api/v1/shifts/current", ScriptedReply::json({{"shift", nullptr}}));
    auto* home = show(new QWidget());
    // With no shift, the call completes on its own without any dialog to dismiss.
    await(showCloseShiftSheet(*container, home));
    // The dialog service counts sheets by name; zero here shows the sheet was never opened, only
    // the snack was shown.
    EXPECT_EQ(container->read(dialogServiceProvider)->openedCount(QStringLiteral("closeShiftSheet")), 0);
    AppSnack* snack = shownSnack(window.get());
    ASSERT_NE(snack, nullptr);
    EXPECT_EQ(snack->message(), QStringLiteral("Ochiq smena yoʻq"));
}

}  // namespace
}  // namespace savdix
