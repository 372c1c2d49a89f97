#pragma once

#include "core/auth/auth_controller.h"

namespace savdix::testkit {

// An auth controller that is signed in without a server, the way the real controller's steps
// end; screens read only its state and session.
class SignedInCashier final : public AuthController {
public:
    // Dilnoza Karimova, user "u1" with login code `loginCode`, at terminal "t1" ("Kassa 2") of
    // branch "b1" named `branchName`.
    static PosSession cashier(const QString& loginCode = QStringLiteral("K001"),
                              const QString& branchName = QStringLiteral("Chilonzor")) {
        return PosSession{QStringLiteral("u1"), QStringLiteral("Dilnoza Karimova"), loginCode, QStringLiteral("b1"),
                          branchName, QStringLiteral("t1"), QStringLiteral("Kassa 2")};
    }

    void signIn(PosSession session = cashier()) {
        AuthState next = state().copyWith(AuthStatus::loggedIn);
        next.session = std::move(session);
        setState(next);
    }
    void signOut() { setState(AuthState{}); }
};

}  // namespace savdix::testkit
