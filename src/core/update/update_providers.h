#pragma once

#include "core/providers/provider_container.h"
#include "core/update/update_checker.h"

namespace savdix {

// The one update checker of the run, on the API client, the environment's temporary folder,
// installer launcher and update key.
extern const ValueProvider<UpdateChecker> updateCheckerProvider;

}  // namespace savdix
