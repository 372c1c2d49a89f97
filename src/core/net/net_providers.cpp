/*
 * Defines the two network providers; each builds its object from the environment's factory when
 * one is set, and otherwise from a default.
 */
#include "core/net/net_providers.h"

#include "core/net/network_manager_factory.h"
#include "core/providers/app_providers.h"

namespace savdix {

const ValueProvider<ApiClient> apiProvider{"apiProvider", [](Ref& ref) {
    const auto& make = ref.env().makeNetworkManager;
    return std::make_shared<ApiClient>(ref.read(storageProvider),
                                       make ? make() : makeDirectNetworkManager());
}};

const ValueProvider<ConnectivityService> connectivityProvider{
    "connectivityProvider", [](Ref& ref) {
        const auto& make = ref.env().makeConnectivitySource;
        // With no connectivity factory in the environment, the service is given a null source.
        return std::make_shared<ConnectivityService>(make ? make() : nullptr);
    }};

}  // namespace savdix
