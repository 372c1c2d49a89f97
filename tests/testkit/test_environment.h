#pragma once

#include "core/net/api_client.h"
#include "core/providers/provider_container.h"
#include "platform/store/memory_secure_store.h"
#include "testkit/fake_clock.h"
#include "testkit/recording_installer_launcher.h"
#include "testkit/temp_dir.h"

#include <memory>

namespace savdix::testkit {

// A container as a test wants it: temporary folders, a fake clock and an in-memory store that
// the test can look into.
struct TestEnvironment {
    TempDir dir;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<MemorySecureStore> store = std::make_shared<MemorySecureStore>();
    std::shared_ptr<RecordingInstallerLauncher> launcher =
        std::make_shared<RecordingInstallerLauncher>();
    // No key by default: installing updates is off unless a test signs its own installer.
    QString updatePublicKey;

    AppEnvironment environment() const {
        AppEnvironment env;
        env.dataDir = dir.file(QStringLiteral("data"));
        env.tempDir = dir.file(QStringLiteral("tmp"));
        env.cacheDir = dir.file(QStringLiteral("cache"));
        env.clock = clock;
        env.makeSecureStore = [store = store] { return store; };
        env.makeInstallerLauncher = [launcher = launcher] { return launcher; };
        env.updatePublicKey = updatePublicKey;
        return env;
    }

    // Sends the client to `baseUrl` (a loopback server of the test), as a cashier who typed it
    // into the settings would.
    void useServer(const QString& baseUrl) const {
        store->put(QString::fromLatin1(ApiClient::baseUrlKey), baseUrl);
        store->put(QString::fromLatin1(ApiClient::baseUrlMigratedKey), QStringLiteral("1"));
    }

    std::unique_ptr<ProviderContainer> makeContainer() const {
        return std::make_unique<ProviderContainer>(environment());
    }
};

}  // namespace savdix::testkit
