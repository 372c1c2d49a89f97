// The real program as a person meets it: the built savdix-cashier and savdix-backoffice, a
// virtual display, and keys typed into the window. Nothing of the program is driven from
// inside; what happened is read from the two databases.
#include "window/support/desktop_session.h"
#include "testkit/temp_dir.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace savdix {
namespace {

using namespace std::chrono_literals;
using testkit::waitFor;

const QString inn = QStringLiteral("301234567");
const QString password = QStringLiteral("window-test-1");
// A demo product's EAN-13, typed as a keyboard-wedge scanner types it.
const QString barcode = QStringLiteral("4780001000006");

// One number from a database another process writes; nothing while the file is not there or
// busy.
std::optional<std::int64_t> count(const QString& file, const char* sql) {
    if (!QFileInfo::exists(file)) {
        return std::nullopt;
    }
    try {
        SQLite::Database db(file.toStdString(), SQLite::OPEN_READONLY);
        db.setBusyTimeout(2000);
        SQLite::Statement query(db, sql);
        if (!query.executeStep()) {
            return std::nullopt;
        }
        return query.getColumn(0).getInt64();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool atLeast(const QString& file, const char* sql, std::int64_t wanted) {
    const auto value = count(file, sql);
    return value && *value >= wanted;
}

void stop(QProcess& process) {
    if (process.state() != QProcess::NotRunning) {
        process.terminate();
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
}

class RealWindowTest : public ::testing::Test {
protected:
    void TearDown() override {
        stop(till);
        stop(server);
    }

    QString shot(const QString& name) const {
        const QString folder = QStringLiteral(SAVDIX_SCREENS_DIR "/real-window");
        QDir().mkpath(folder);
        return QDir(folder).filePath(name + QStringLiteral(".png"));
    }

    testkit::TempDir dir;
    QProcess server;
    QProcess till;
};

TEST_F(RealWindowTest, ACashierSignsInScansABarcodeAndPaysCashInTheRealWindow) {
    if (const QString missing = testkit::DesktopSession::missingTools(); !missing.isEmpty()) {
        GTEST_SKIP() << "not installed: " << missing.toStdString();
    }
    // The development build of the till talks to 127.0.0.1:8765, as the demo does.
    server.setProcessChannelMode(QProcess::MergedChannels);
    server.start(QStringLiteral(SAVDIX_BACKOFFICE_BIN),
                 {QStringLiteral("--seed"), QStringLiteral("demo"), QStringLiteral("--port"), QStringLiteral("8765"),
                  QStringLiteral("--data"), dir.file(QStringLiteral("server")), QStringLiteral("--password"),
                  password, QStringLiteral("--pin"), QStringLiteral("1234")});
    QByteArray said;
    ASSERT_TRUE(waitFor(
        [&] {
            said += server.readAll();
            return said.contains("Listening on") || server.state() == QProcess::NotRunning;
        },
        60s));
    if (server.state() == QProcess::NotRunning) {
        GTEST_SKIP() << "the back-office server cannot listen on 127.0.0.1:8765 (a demo running?): "
                     << said.toStdString();
    }
    const QString serverDb = dir.file(QStringLiteral("server/backoffice.db"));

    QString whyNot;
    const auto desktop = testkit::DesktopSession::start(&whyNot);
    ASSERT_TRUE(desktop) << whyNot.toStdString();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), desktop->display());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    const QString home = dir.file(QStringLiteral("home"));
    for (const char* sub : {"data", "config", "cache", "runtime"}) {
        QDir().mkpath(QDir(home).filePath(QString::fromLatin1(sub)));
    }
    QFile::setPermissions(QDir(home).filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), QDir(home).filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(home).filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), QDir(home).filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QDir(home).filePath(QStringLiteral("runtime")));
    till.setProcessEnvironment(environment);
    till.setProcessChannelMode(QProcess::MergedChannels);
    till.start(QStringLiteral(SAVDIX_CASHIER_BIN), {});
    ASSERT_TRUE(till.waitForStarted(10000)) << till.errorString().toStdString();
    const QString tillDb = QDir(home).filePath(QStringLiteral("data/Savdix/SavdixKassa/savdix_cashier.db"));
    const auto tillSaid = [&] { return QString::fromUtf8(till.readAll()).toStdString(); };

    // First start: the window asks for the company's INN.
    ASSERT_TRUE(desktop->focusWindowOfClass(QStringLiteral("savdix"), 60s)) << tillSaid();
    QThread::msleep(1500);
    ASSERT_TRUE(desktop->type(inn));
    ASSERT_TRUE(desktop->key(QStringLiteral("Return")));
    QThread::msleep(2500);
    desktop->screenshot(shot(QStringLiteral("login")));

    // Sign-in: the login code, Tab, the password, Enter. The terminal is the cashier's own, and
    // the catalog is downloaded before the home frame shows.
    ASSERT_TRUE(desktop->type(QStringLiteral("K002")));
    ASSERT_TRUE(desktop->key(QStringLiteral("Tab")));
    ASSERT_TRUE(desktop->type(password));
    ASSERT_TRUE(desktop->key(QStringLiteral("Return")));
    ASSERT_TRUE(waitFor([&] { return atLeast(tillDb, "SELECT COUNT(*) FROM products", 1000); }, 90s))
        << "the catalog never arrived: " << tillSaid();
    QThread::msleep(2000);

    // The open-shift screen: the opening cash, Enter.
    ASSERT_TRUE(desktop->type(QStringLiteral("100000")));
    ASSERT_TRUE(desktop->key(QStringLiteral("Return")));
    ASSERT_TRUE(waitFor([&] { return atLeast(serverDb, "SELECT COUNT(*) FROM shifts WHERE closed_at IS NULL", 1); },
                        60s))
        << "no shift opened on the server: " << tillSaid();
    QThread::msleep(2000);

    // A scanner types the code and Enter into the search field, which holds the focus.
    ASSERT_TRUE(desktop->type(barcode));
    ASSERT_TRUE(desktop->key(QStringLiteral("Return")));
    QThread::msleep(1500);
    desktop->screenshot(shot(QStringLiteral("cashier-with-cart")));

    // Pay: F9 opens the payment sheet on cash, Enter confirms (no tendered amount: exact cash).
    ASSERT_TRUE(desktop->key(QStringLiteral("F9")));
    QThread::msleep(1500);
    desktop->screenshot(shot(QStringLiteral("payment")));
    ASSERT_TRUE(desktop->key(QStringLiteral("Return")));

    // The sale reaches the server through the outbox.
    ASSERT_TRUE(waitFor([&] { return atLeast(serverDb, "SELECT COUNT(*) FROM sales", 1); }, 60s))
        << "the server never received the sale: " << tillSaid();
    QThread::msleep(1000);
    desktop->screenshot(shot(QStringLiteral("receipt")));
    EXPECT_EQ(count(serverDb, "SELECT COUNT(*) FROM sales"), 1);
    EXPECT_EQ(count(serverDb,
                    "SELECT COUNT(*) FROM sale_items i JOIN products p ON p.id = i.product_id "
                    "WHERE p.barcode = '4780001000006'"),
              1);
    EXPECT_EQ(count(serverDb, "SELECT COUNT(*) FROM payments WHERE method = 'cash'"), 1);
    EXPECT_TRUE(waitFor([&] { return count(tillDb, "SELECT COUNT(*) FROM sync_queue WHERE status <> 'acked'") == 0; },
                        30s))
        << "the till's outbox still holds unacknowledged events";
}

}  // namespace
}  // namespace savdix
