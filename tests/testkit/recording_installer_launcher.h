#pragma once

#include "core/update/installer_launcher.h"

#include <QFile>
#include <QStringList>

#include <mutex>
#include <optional>

namespace savdix::testkit {

// The installer launcher of tests: it starts nothing and ends nothing, but remembers what it
// was asked to do, and the content of each file it was asked to start.
class RecordingInstallerLauncher final : public InstallerLauncher {
public:
    bool isTrustedByPlatform(const QString& filePath) override {
        std::lock_guard lock(mutex_);
        checked_.append(filePath);
        return platformTrust_;
    }
    bool startDetached(const QString& filePath) override {
        std::lock_guard lock(mutex_);
        started_.append(filePath);
        QFile file(filePath);
        startedContent_ = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        return startSucceeds_;
    }
    void exitApplication(int code) override {
        std::lock_guard lock(mutex_);
        exitCode_ = code;
    }

    void setPlatformTrust(bool trusted) {
        std::lock_guard lock(mutex_);
        platformTrust_ = trusted;
    }
    QStringList checked() const {
        std::lock_guard lock(mutex_);
        return checked_;
    }
    QStringList started() const {
        std::lock_guard lock(mutex_);
        return started_;
    }
    QByteArray startedContent() const {
        std::lock_guard lock(mutex_);
        return startedContent_;
    }
    std::optional<int> exitCode() const {
        std::lock_guard lock(mutex_);
        return exitCode_;
    }

private:
    mutable std::mutex mutex_;
    bool platformTrust_ = true;
    bool startSucceeds_ = true;
    QStringList checked_;
    QStringList started_;
    QByteArray startedContent_;
    std::optional<int> exitCode_;
};

}  // namespace savdix::testkit
