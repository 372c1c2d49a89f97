#pragma once

#include "core/auth/auth_controller.h"
#include "core/auth/auth_repository.h"
#include "core/providers/provider_container.h"

namespace savdix {

// The server calls of sign-in, on the one API client.
extern const ValueProvider<AuthRepository> authRepoProvider;
// The sign-in state holder; every provider that belongs to the signed-in user watches it.
extern const StateProvider<AuthController> authProvider;

}  // namespace savdix
