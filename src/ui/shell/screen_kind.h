#pragma once

#include "core/auth/auth_state.h"

namespace savdix {

// The three top-level screens the application root can show.
enum class ScreenKind { login, home, pinLock };

// Only a signed-in till can be locked; every other sign-in status shows the login screen.
inline ScreenKind screenFor(AuthStatus status, bool locked) {
    if (status != AuthStatus::loggedIn) {
        return ScreenKind::login;
    }
    return locked ? ScreenKind::pinLock : ScreenKind::home;
}

}  // namespace savdix
