#pragma once
// The whole till as a cashier meets it: the real application root in a window, on a container
// with temporary folders, an in-memory secure store and a fake clock, against the bundled
// back-office server running in this process on a loopback port with the demo company. Receipts
// go to PDF files in the test's folder. Helpers find widgets by name and drive them with keys
// and clicks; `step` runs one part of the scenario so that a failure names it.

#include "core/auth/auth_providers.h"
#include "core/db/app_database.h"
#include "core/net/api_client.h"
#include "core/providers/app_providers.h"
#include "platform/print/receipt_printer.h"
#include "testkit/await.h"
#include "testkit/db_rows.h"
#include "testkit/table_rows.h"
#include "testkit/test_environment.h"
#include "testkit/ui/screenshot.h"
#include "ui/kit/dialog_providers.h"
#include "ui/kit/dialog_service.h"
#include "ui/kit/modal_overlay.h"
#include "ui/shell/savdix_cashier_app.h"

#include "back_office_server.h"
#include "demo_seeder.h"

#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPrinter>
#include <QTest>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace savdix::testkit {

class TillDayTest : public ::testing::Test {
protected:
    static constexpr const char* password = "kassa-e2e-parol";
    static constexpr const char* pin = "2468";
    // The engine pushes this often on its own here (the program: every 30 s), so that a push
    // after a failure is seen without waiting for the program's period.
    static constexpr std::chrono::milliseconds pushEvery{300};

    TillDayTest() {
        resetLook();
        clock()->set(QDateTime::currentDateTimeUtc());
        startServer();
        env.store->put(QString::fromLatin1(ApiClient::baseUrlKey),
                       QString::fromStdString(server->baseUrl()));
        env.store->put(QString::fromLatin1(ApiClient::baseUrlMigratedKey), QStringLiteral("1"));
        screensOut = qEnvironmentVariable("SAVDIX_SCREENS_OUT");

        AppEnvironment app = env.environment();
        app.syncIntervals.push = pushEvery;
        app.syncIntervals.catalog = std::chrono::hours(1);
        const QString pdfFolder = env.dir.file(QStringLiteral("printed"));
        QDir().mkpath(pdfFolder);
        app.makeReceiptPrinter = [this, pdfFolder, tempDir = app.tempDir, clock = app.clock] {
            auto toPdf = [this, pdfFolder] {
                auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
                printer->setOutputFormat(QPrinter::PdfFormat);
                printer->setOutputFileName(
                    QDir(pdfFolder).filePath(QStringLiteral("print-%1.pdf").arg(++printed)));
                return printer;
            };
            return std::make_shared<ReceiptPrinter>(tempDir, clock, toPdf);
        };
        container = std::make_unique<ProviderContainer>(app);
        printedFolder = pdfFolder;
    }

    ~TillDayTest() override {
        root.reset();
        QApplication::processEvents();
        container.reset();
        resetLook();
    }

    // The server on the port it had before (a new one the first time), on its own files, so
    // that a stopped server comes back with everything it had.
    void startServer() {
        backoffice::ServerOptions options;
        options.port = serverPort;
        options.dataFolder = serverFolder.path().toStdString();
        options.hashStrength = backoffice::HashStrength::Minimum;
        const bool first = serverPort == 0;
        server = std::make_unique<backoffice::BackOfficeServer>(options);
        if (first) {
            backoffice::SeedOptions seedOptions;
            seedOptions.password = password;
            seedOptions.pin = pin;
            seed = backoffice::seedDemo(server->database(), server->hasher(), server->clock(), seedOptions);
        }
        serverPort = server->start();
    }
    void stopServer() { server.reset(); }

    std::shared_ptr<FakeClock> clock() const { return env.clock; }
    AppDatabase& db() const { return *container->read(dbProvider); }

    // Shows the application root in a window, as the program starts it.
    void startApp(QSize size = {1280, 800}) {
        root = std::make_unique<SavdixCashierApp>(*container);
        root->resize(size);
        root->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
        QApplication::setActiveWindow(root.get());
        settle();
    }

    // Runs one part of the scenario; after a fatal failure in it the later parts are skipped
    // and the failure says which part it was.
    void step(const char* name, const std::function<void()>& body) {
        if (HasFatalFailure()) {
            return;
        }
        SCOPED_TRACE(std::string("step: ") + name);
        body();
        shot(QString::fromLatin1(name));
    }

    // A picture of the window after a step, when SAVDIX_SCREENS_OUT names a folder.
    void shot(const QString& name) {
        if (screensOut.isEmpty() || !root) {
            return;
        }
        QString file = QStringLiteral("%1-").arg(++shots, 2, 10, QLatin1Char('0')) + name;
        file.replace(QLatin1Char(' '), QLatin1Char('-'));
        EXPECT_FALSE(saveScreenshotIn(screensOut, root.get(), file, Shot::window).isEmpty())
            << "could not write to " << screensOut.toStdString();
    }

    static void settle(int rounds = 5) { testkit::settle(rounds); }

    template <typename Condition>
    static bool eventually(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(15)) {
        return waitUntil(condition, limit);
    }

    template <typename W = QWidget>
    W* find(const QString& name) const {
        return root ? root->findChild<W*>(name) : nullptr;
    }
    // The named widget once it is there and shown.
    template <typename W = QWidget>
    W* shown(const QString& name, std::chrono::milliseconds limit = std::chrono::seconds(15)) const {
        W* found = nullptr;
        waitUntil(
            [&] {
                found = find<W>(name);
                return found && found->isVisible();
            },
            limit);
        return found && found->isVisible() ? found : nullptr;
    }

    ModalOverlay* modal() const { return root ? DialogService::topModal(root.get()) : nullptr; }
    QString modalName() const { return modal() ? modal()->panel()->objectName() : QString(); }
    bool waitForModal(const QString& name) const {
        return waitUntil([&] { return modalName() == name; }, std::chrono::seconds(15));
    }

    static void click(QWidget* widget) {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
    void clickNamed(const QString& name) {
        QWidget* widget = shown(name);
        ASSERT_NE(widget, nullptr) << name.toStdString() << " is not shown";
        click(widget);
    }

    // Replaces the text of a field the way a cashier does: select all, type.
    static void retype(QWidget* field, const QString& text) {
        ASSERT_NE(field, nullptr);
        field->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, text);
    }

    // Keys 5 ms apart to whatever has the focus, as a keyboard-wedge scanner types them.
    static void scan(const QString& code, bool enter) {
        for (const QChar c : code) {
            QTest::keyClick(static_cast<QWidget*>(nullptr), c.toLatin1(), Qt::NoModifier, 5);
        }
        if (enter) {
            QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return, Qt::NoModifier, 5);
        }
    }

    // Opens the top bar's menu with a click and clicks its entry `key`.
    void menuEntry(const char* key) {
        clickNamed(QStringLiteral("homeMenuButton"));
        QMenu* menu = nullptr;
        ASSERT_TRUE(eventually([&] {
            menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return menu && menu->isVisible();
        })) << "the menu did not open";
        QAction* action = menu->findChild<QAction*>(QString::fromLatin1(key));
        ASSERT_NE(action, nullptr) << key;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        // A window manager hands the activation back to the window beneath a closed popup; the
        // offscreen platform hands it to none, and no widget would hold the keyboard focus.
        ASSERT_TRUE(eventually([] { return QApplication::activePopupWidget() == nullptr; }));
        QApplication::setActiveWindow(root.get());
        settle();
    }

    std::string localScalar(const std::string& sql) { return scalar(db(), sql); }
    std::string serverScalar(const std::string& sql, const std::string& parameter = {}) {
        return server->database().use([&](SQLite::Database& connection) {
            SQLite::Statement query(connection, sql);
            if (!parameter.empty()) {
                query.bind(1, parameter);
            }
            return query.executeStep() ? cellText(query.getColumn(0)) : std::string("<none>");
        });
    }
    Table serverTable(const std::string& sql, const std::string& parameter = {}) {
        return server->database().use(
            [&](SQLite::Database& connection) { return readTable(connection, sql, parameter); });
    }

    TempDir serverFolder;
    std::unique_ptr<backoffice::BackOfficeServer> server;
    int serverPort = 0;
    backoffice::SeedReport seed;

    TestEnvironment env;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<SavdixCashierApp> root;
    QString printedFolder;
    std::atomic<int> printed{0};  // the printer's worker asks for each file
    QString screensOut;
    int shots = 0;
};

}  // namespace savdix::testkit
