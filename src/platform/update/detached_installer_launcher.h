#pragma once

#include "core/update/installer_launcher.h"

namespace savdix {

// Starts a checked installer as a process of its own and ends the program through the event
// loop (so that the database is closed in order). On Windows the file must also carry a valid
// Authenticode signature that the system trusts.
class DetachedInstallerLauncher final : public InstallerLauncher {
public:
    bool isTrustedByPlatform(const QString& filePath) override;
    bool startDetached(const QString& filePath) override;
    void exitApplication(int code) override;
};

}  // namespace savdix
