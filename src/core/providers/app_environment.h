#pragma once

#include "core/common/clock.h"
#include "core/net/connectivity_source.h"
#include "core/net/network_manager_factory.h"
#include "core/sync/sync_intervals.h"
#include "savdix/build_config.h"

#include <QString>

#include <functional>
#include <memory>

namespace savdix {

class InstallerLauncher;
class ReceiptPrintTarget;
class SecureStore;

// What differs between the real program and a test: folders, time and the platform services
// that core only knows through interfaces. The program fills it in main(); tests fill it with
// temporary folders, a fake clock and an in-memory store.
struct AppEnvironment {
    QString dataDir;  // the database and other private files
    QString tempDir;  // receipt files, downloads
    QString cacheDir; // what may be lost and fetched again (product pictures); empty: none kept
    std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    std::function<std::shared_ptr<SecureStore>()> makeSecureStore;
    // Network access managers connect directly unless a test hands in its own.
    std::function<std::unique_ptr<QNetworkAccessManager>()> makeNetworkManager =
        &makeDirectNetworkManager;
    // News of the machine's connection; the default never reports anything.
    std::function<std::unique_ptr<ConnectivitySource>()> makeConnectivitySource = [] {
        return std::make_unique<ConnectivitySource>();
    };
    // Where receipts are printed; none unless the program or a test names one.
    std::function<std::shared_ptr<ReceiptPrintTarget>()> makeReceiptPrinter;
    // Starts a downloaded installer and ends the program; without one no update is installed.
    std::function<std::shared_ptr<InstallerLauncher>()> makeInstallerLauncher;
    // How often the sync engine pushes and downloads the catalog on its own.
    SyncIntervals syncIntervals;
    // The Ed25519 key (hex) that signs installers; empty switches installing updates off.
    QString updatePublicKey = QString::fromUtf8(build::updatePublicKey);
};

}  // namespace savdix
