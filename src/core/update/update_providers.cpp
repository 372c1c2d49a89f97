#include "core/update/update_providers.h"

#include "core/net/net_providers.h"
#include "core/update/installer_launcher.h"

namespace savdix {

namespace {

// Where the environment names no launcher: every installer is refused, so an update can be
// offered but never started.
class NoInstallerLauncher final : public InstallerLauncher {
public:
    bool isTrustedByPlatform(const QString&) override { return false; }
    bool startDetached(const QString&) override { return false; }
    void exitApplication(int) override {}
};

}  // namespace

const ValueProvider<UpdateChecker> updateCheckerProvider{"updateCheckerProvider", [](Ref& ref) {
    const AppEnvironment& env = ref.env();
    std::shared_ptr<InstallerLauncher> launcher =
        env.makeInstallerLauncher ? env.makeInstallerLauncher() : nullptr;
    if (!launcher) {
        launcher = std::make_shared<NoInstallerLauncher>();
    }
    UpdateChecker::Options options;
    options.tempDir = env.tempDir;
    options.publicKeyHex = env.updatePublicKey;
    return std::make_shared<UpdateChecker>(ref.read(apiProvider), std::move(launcher),
                                           std::move(options));
}};

}  // namespace savdix
