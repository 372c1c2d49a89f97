#pragma once

#include "core/auth/auth_controller.h"
#include "core/providers/provider_container.h"

namespace savdix {

// The sign-in state holder; every provider that belongs to the signed-in user watches it.
extern const StateProvider<AuthController> authProvider;

}  // namespace savdix
