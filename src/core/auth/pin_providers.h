#pragma once

#include "core/auth/pin_service.h"
#include "core/providers/provider_container.h"

namespace savdix {

// The PIN check of the lock screen, on the secure store and the API client.
extern const ValueProvider<PinService> pinServiceProvider;

}  // namespace savdix
