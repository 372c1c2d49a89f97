/*
 * Registers the shift repository, built from the API client, the database and the environment's
 * clock, and the shift controller built on that repository.
 */
#include "core/shift/shift_providers.h"

#include "core/net/net_providers.h"
#include "core/providers/app_providers.h"

namespace savdix {

const ValueProvider<ShiftRepository> shiftRepoProvider{"shiftRepoProvider", [](Ref& ref) {
    return std::make_shared<ShiftRepository>(ref.read(apiProvider), ref.read(dbProvider),
                                             ref.env().clock);
}};

const StateProvider<ShiftController> shiftProvider{"shiftProvider", [](Ref& ref) {
    return std::make_shared<ShiftController>(ref.read(shiftRepoProvider));
}};

}  // namespace savdix
