#pragma once

#include "core/auth/auth_controller.h"
#include "core/providers/provider_container.h"
#include "core/shift/shift_controller.h"
#include "testkit/await.h"

#include <gtest/gtest.h>

namespace savdix::testkit {

// Sign-in is someone else's business in these tests: they just set the state they need.
class SettableAuth final : public AuthController {
public:
    void signIn(const QString& userId, const QString& branchId) {
        AuthState next;
        next.status = AuthStatus::loggedIn;
        PosSession session;
        session.userId = userId;
        session.loginCode = QStringLiteral("K-") + userId;
        session.branchId = branchId;
        session.terminalId = QStringLiteral("t-1");
        next.session = session;
        setState(next);
    }
    void signOut() { setState(AuthState{}); }
};

// A shift state as the server would have reported it.
class SettableShift final : public ShiftController {
public:
    void openShift(const QString& id) {
        ShiftState next;
        next.shift = Shift{id, 0, QStringLiteral("open"), {}};
        setState(next);
    }
};

// The value of a future provider once it has settled (a failed test when it failed).
template <typename T>
T settled(ProviderContainer& container, const FutureProvider<T>& provider) {
    EXPECT_TRUE(waitUntil([&] { return !container.read(provider)->state().isLoading(); }));
    const auto& state = container.read(provider)->state();
    EXPECT_TRUE(state.hasValue()) << state.error.toStdString();
    return state.value.value_or(T{});
}

}  // namespace savdix::testkit
