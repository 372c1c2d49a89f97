/*
 * Declares the app-wide providers: the secure store and the database, both built from the
 * container's environment; a lock flag that clears itself when a session ends; and two plain flags
 * for screens.
 */
#include "core/providers/app_providers.h"

#include "core/auth/auth_providers.h"
#include "core/auth/session_scope.h"

#include <QDir>

#include <stdexcept>

namespace savdix {

const ValueProvider<SecureStore> storageProvider{"storageProvider", [](Ref& ref) {
    const auto& make = ref.env().makeSecureStore;
    // A missing store factory is a setup error. The failed build leaves the element unbuilt, so
    // the next read tries again.
    if (!make) {
        throw std::logic_error("the environment names no secure store");
    }
    return make();
}};

const ValueProvider<AppDatabase> dbProvider{"dbProvider", [](Ref& ref) {
    const QString& folder = ref.env().dataDir;
    // An empty dataDir yields an empty path, because QDir of an empty string would mean the
    // current folder.
    return std::make_shared<AppDatabase>(
        folder.isEmpty() ? QString() : QDir(folder).filePath(AppDatabase::fileName));
}};

const StateProvider<StateFlag<bool>> lockProvider{"lockProvider", [](Ref& ref) {
    auto lock = std::make_shared<StateFlag<bool>>(false);
    // A lock left on by one session must not greet the next cashier.
    onSessionEnd(*ref.read(authProvider), lock.get(),
                    [flag = lock.get()] { flag->set(false); });
    return lock;
}};
const FlagProvider<bool> posSidebarProvider{"posSidebarProvider", true};
const FlagProvider<int> customersDirtyProvider{"customersDirtyProvider", 0};

}  // namespace savdix
