#pragma once

#include "core/auth/auth_state.h"
#include "core/providers/notifier.h"

namespace savdix {

// Holds the sign-in state that the application root and every per-user provider watch.
class AuthController : public StateNotifier<AuthState> {
    Q_OBJECT
public:
    AuthController() = default;
};

}  // namespace savdix
