#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace savdix {

enum class AuthStatus { loggedOut, loading, selectTerminal, loggedIn, error };

// The signed-in till: who sells, in which branch, at which terminal. Not stored: after a
// restart the cashier signs in again.
struct PosSession {
    QString userId;
    QString userName;
    QString loginCode;
    QString branchId;
    std::optional<QString> branchName;
    QString terminalId;
    QString terminalName;

    bool operator==(const PosSession&) const = default;
};

// Where sign-in stands. Every assignment is a new state that watchers hear about, so no
// equality is defined on purpose.
struct AuthState {
    AuthStatus status = AuthStatus::loggedOut;
    std::optional<PosSession> session;       // present only at loggedIn
    std::optional<QString> error;            // the last failure, shown by the login screen
    std::vector<nlohmann::ordered_json> terminals;  // offered while a terminal must be chosen

    // A new state with the given status and the same session; the error is cleared unless one
    // is given, the terminals are replaced only when given.
    AuthState copyWith(AuthStatus nextStatus, std::optional<QString> nextError = std::nullopt,
                       std::optional<std::vector<nlohmann::ordered_json>> nextTerminals =
                           std::nullopt) const {
        AuthState next = *this;
        next.status = nextStatus;
        next.error = std::move(nextError);
        if (nextTerminals) {
            next.terminals = std::move(*nextTerminals);
        }
        return next;
    }
};

}  // namespace savdix
