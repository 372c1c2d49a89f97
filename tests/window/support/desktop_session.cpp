/*
 * Runs a headless X server for window tests and drives it through outside programs. start picks a
 * free display number, launches Xvfb and waits for its socket; the session owns that server
 * process and the destructor stops it. Typing, key presses, focusing and screenshots each run one
 * command with DISPLAY set to the session's display through tool. waitFor polls a condition while
 * keeping the Qt event loop serviced.
 */
#include "window/support/desktop_session.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

namespace savdix::testkit {

// Reports package names rather than program names, so a missing import shows as imagemagick; the
// result is empty when all three are found on PATH.
QString DesktopSession::missingTools() {
    const struct {
        const char* program;
        const char* package;
    } tools[] = {{"Xvfb", "xvfb"}, {"xdotool", "xdotool"}, {"import", "imagemagick"}};
    QStringList missing;
    for (const auto& tool : tools) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool.program)).isEmpty()) {
            missing << QString::fromLatin1(tool.package);
        }
    }
    return missing.join(QStringLiteral(", "));
}

DesktopSession::DesktopSession(QString display) : display_(std::move(display)) {}

DesktopSession::~DesktopSession() {
    // Asks the server to terminate first and only kills it if it has not exited within 5 seconds.
    if (server_.state() != QProcess::NotRunning) {
        server_.terminate();
        if (!server_.waitForFinished(5000)) {
            server_.kill();
            server_.waitForFinished(5000);
        }
    }
}

std::unique_ptr<DesktopSession> DesktopSession::start(QString* whyNot) {
    // A display number no other X server (a developer's desktop, another test) holds.
    for (int number = 91; number < 140; ++number) {
        // A socket or a lock file for the number counts as taken, so with X91 present the loop
        // tries 92.
        if (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)) ||
            QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number))) {
            continue;
        }
        auto session = std::unique_ptr<DesktopSession>(new DesktopSession(QStringLiteral(":%1").arg(number)));
        session->server_.setProcessChannelMode(QProcess::MergedChannels);
        session->server_.start(QStringLiteral("Xvfb"),
                               {session->display_, QStringLiteral("-screen"), QStringLiteral("0"),
                                QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                                QStringLiteral("tcp")});
        // A launch failure returns at once rather than trying the next number.
        if (!session->server_.waitForStarted(5000)) {
            *whyNot = QStringLiteral("Xvfb does not start: ") + session->server_.errorString();
            return nullptr;
        }
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
        // Stops waiting early if the server exits. The Running check then turns that exit into a
        // failure: its merged output is kept in whyNot and the loop tries the next number.
        if (waitFor([&] { return QFileInfo::exists(socket) || session->server_.state() == QProcess::NotRunning; },
                    std::chrono::seconds(15)) &&
            session->server_.state() == QProcess::Running) {
            return session;
        }
        *whyNot = QStringLiteral("Xvfb ") + session->display_ + QStringLiteral(" did not come up: ") +
                  QString::fromUtf8(session->server_.readAll());
    }
    return nullptr;
}

bool DesktopSession::tool(const QString& program, const QStringList& arguments, int timeoutMs) const {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display_);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // A timeout, a crash or a nonzero exit code all count as failure.
    return process.waitForFinished(timeoutMs) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

bool DesktopSession::type(const QString& text) const {
    // A person's pace: a program that drops keys typed quickly would be found out by a scanner.
    return tool(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                            QStringLiteral("40"), text});
}

bool DesktopSession::key(const QString& name) const {
    return tool(QStringLiteral("xdotool"), {QStringLiteral("key"), name});
}

bool DesktopSession::focusWindowOfClass(const QString& windowClass, std::chrono::milliseconds timeout) const {
    return waitFor(
        [&] {
            // Each attempt may run for up to 5 seconds, so the whole wait can overrun the timeout
            // by about that much.
            return tool(QStringLiteral("xdotool"),
                        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"),
                         windowClass, QStringLiteral("windowfocus"), QStringLiteral("--sync")},
                        5000);
        },
        timeout);
}

bool DesktopSession::screenshot(const QString& pngPath) const {
    return tool(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), pngPath});
}

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const QDeadlineTimer deadline(timeout);
    // The condition is checked before the deadline, so it runs at least once even with a zero
    // timeout; polls are 100 ms apart.
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents();
        QThread::msleep(100);
    }
    return true;
}

}  // namespace savdix::testkit
