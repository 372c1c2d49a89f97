#pragma once

#include <QString>

namespace savdix {

// What the platform does with a downloaded installer. Handed in through the environment, so
// that tests start nothing and end nothing.
class InstallerLauncher {
public:
    virtual ~InstallerLauncher() = default;

    // The operating system's own check of the file's code signature (Authenticode on Windows);
    // true where the platform has none. Called off the UI thread.
    virtual bool isTrustedByPlatform(const QString& filePath) = 0;
    // Starts the file, with no arguments, as a process that outlives this one. False when it
    // could not be started.
    virtual bool startDetached(const QString& filePath) = 0;
    // Ends this program with the exit code, so that the installer can replace it.
    virtual void exitApplication(int code) = 0;
};

}  // namespace savdix
