#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

namespace savdix::testkit {

// A virtual X display (Xvfb) with the tools a person's hands are replaced by: xdotool types and
// presses keys, ImageMagick's import takes a picture of the screen.
class DesktopSession {
public:
    // The tools the session needs that this machine lacks, named by package; empty when all
    // are there.
    static QString missingTools();
    // Starts Xvfb on a free display; null with the reason in `whyNot` when it cannot.
    static std::unique_ptr<DesktopSession> start(QString* whyNot);
    ~DesktopSession();

    QString display() const { return display_; }

    // Types text as key presses into whatever has the keyboard focus.
    bool type(const QString& text) const;
    // Presses keys by their X names ("Return", "Tab", "F9").
    bool key(const QString& name) const;
    // Waits until a visible window of this class exists and gives it the keyboard focus.
    bool focusWindowOfClass(const QString& windowClass, std::chrono::milliseconds timeout) const;
    bool screenshot(const QString& pngPath) const;

private:
    explicit DesktopSession(QString display);
    bool tool(const QString& program, const QStringList& arguments, int timeoutMs = 15000) const;

    QString display_;
    QProcess server_;
};

// Polls `condition` until it holds or the time is up; whether it held.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

}  // namespace savdix::testkit
