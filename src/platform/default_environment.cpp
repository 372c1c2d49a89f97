/*
 * Builds the real program's AppEnvironment: folder paths from Qt's standard locations, and
 * factories that make each platform service only when they are called. The secure store's fallback
 * is secure_store.json in the data folder. The receipt printer gets the temp folder and clock as
 * they stand when this function runs.
 */
#include "platform/default_environment.h"

#include "platform/net/network_information_source.h"
#include "platform/print/receipt_printer.h"
#include "platform/store/auto_secure_store.h"
#include "platform/update/detached_installer_launcher.h"

#include <QDir>
#include <QStandardPaths>

namespace savdix {

AppEnvironment defaultEnvironment() {
    AppEnvironment env;
    // Only paths are worked out here; nothing is created or opened before a screen asks.
    env.dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    env.tempDir = QDir::tempPath();
    env.cacheDir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // An empty data folder gives an empty fallback path, not a file name relative to the working
    // directory.
    const QString storeFile = env.dataDir.isEmpty()
                                  ? QString()
                                  : QDir(env.dataDir).filePath(QStringLiteral("secure_store.json"));
    env.makeSecureStore = [storeFile] {
        return std::make_shared<AutoSecureStore>(QStringLiteral("SavdixKassa"), storeFile);
    };
    env.makeNetworkManager = &makeDirectNetworkManager;
    env.makeConnectivitySource = [] { return std::make_unique<NetworkInformationSource>(); };
    env.makeReceiptPrinter = [tempDir = env.tempDir, clock = env.clock] {
        return std::make_shared<ReceiptPrinter>(tempDir, clock);
    };
    env.makeInstallerLauncher = [] { return std::make_shared<DetachedInstallerLauncher>(); };
    return env;
}

}  // namespace savdix
