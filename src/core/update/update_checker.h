#pragma once

#include "core/update/update_ui.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace savdix {

class ApiClient;
class InstallerLauncher;

// The till updates itself: the server names its newest version and the installer's address;
// a newer version is offered, and accepting it downloads the installer, checks its signature,
// starts it and ends the program. One checker lives in the provider container for the whole
// run of the program, so its "dialog shown" flag is process-wide.
class UpdateChecker {
public:
    struct Options {
        QString tempDir;       // where the installer is downloaded to
        QString publicKeyHex;  // the Ed25519 key of installers; not a key: installing is off
        std::chrono::milliseconds receiveLimit{std::chrono::seconds(600)};
    };

    UpdateChecker(std::shared_ptr<ApiClient> api, std::shared_ptr<InstallerLauncher> launcher,
                  Options options);

    // The quiet check of a home frame that has just opened: shows the update dialog at most
    // once per run of the program, and never any failure.
    QCoro::Task<void> checkOnStartup(std::shared_ptr<UpdateUi> ui);
    // The check the person asked for: says that the newest version is installed, or offers the
    // update. A failed check counts as "nothing newer".
    QCoro::Task<void> checkManually(std::shared_ptr<UpdateUi> ui);

    // Whether the start-up check has shown its dialog in this run.
    bool dialogShown() const { return dialogShown_; }
    // Whether a download (with its checks) is running; "update" is not offered twice at once.
    bool isDownloading() const { return downloading_; }

private:
    QCoro::Task<std::optional<UpdateOffer>> fetch();
    bool isNewer(const QString& version) const;
    QCoro::Task<void> offer(std::shared_ptr<UpdateUi> ui, UpdateOffer update);
    // Runs on its own after the dialog has closed; reports through `ui` only.
    QCoro::Task<void> downloadAndRun(std::shared_ptr<UpdateUi> ui, UpdateOffer update);

    std::shared_ptr<ApiClient> api_;
    std::shared_ptr<InstallerLauncher> launcher_;
    Options options_;
    bool dialogShown_ = false;
    bool downloading_ = false;
};

}  // namespace savdix
