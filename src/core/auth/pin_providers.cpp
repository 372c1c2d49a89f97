/*
 * Builds the PinService from the storage provider, the API client and the environment's clock,
 * with the default PinPolicy.
 */
#include "core/auth/pin_providers.h"

#include "core/net/net_providers.h"
#include "core/providers/app_providers.h"

namespace savdix {

const ValueProvider<PinService> pinServiceProvider{"pinServiceProvider", [](Ref& ref) {
    return std::make_shared<PinService>(ref.read(storageProvider), ref.read(apiProvider),
                                        ref.env().clock);
}};

}  // namespace savdix
