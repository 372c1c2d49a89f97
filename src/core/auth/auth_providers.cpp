/*
 * Registers the sign-in repository and the sign-in controller as providers, both built on the one
 * apiProvider client; the controller also reads catalogSyncProvider.
 */
#include "core/auth/auth_providers.h"

#include "core/catalog/catalog_sync_providers.h"
#include "core/net/net_providers.h"

namespace savdix {

const ValueProvider<AuthRepository> authRepoProvider{
    "authRepoProvider",
    [](Ref& ref) { return std::make_shared<AuthRepository>(ref.read(apiProvider)); }};

const StateProvider<AuthController> authProvider{"authProvider", [](Ref& ref) {
    return std::make_shared<AuthController>(ref.read(authRepoProvider), ref.read(apiProvider),
                                            ref.read(catalogSyncProvider));
}};

}  // namespace savdix
