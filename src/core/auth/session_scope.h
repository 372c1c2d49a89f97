#pragma once

#include <QObject>

#include <functional>

namespace savdix {

class AuthController;

// Calls `onEnd` whenever a signed-in user's session ends: at every sign-out (however it
// happened, also one that failed half-way) and when another user's session replaces it.
// Whatever belongs to one cashier's session (the cart, the lock) is reset here, so the next
// cashier never finds it. Follows the controller for as long as `context` lives.
void onSessionEnd(AuthController& auth, QObject* context, std::function<void()> onEnd);

}  // namespace savdix
