#pragma once

#include "core/providers/provider_container.h"
#include "core/shift/shift_controller.h"
#include "core/shift/shift_repository.h"

namespace savdix {

// The shift calls and the local summary, on the API client and the shared database.
extern const ValueProvider<ShiftRepository> shiftRepoProvider;
// Whether a shift is open, and its opening and closing.
extern const StateProvider<ShiftController> shiftProvider;

}  // namespace savdix
