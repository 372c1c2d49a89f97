#pragma once

#include "core/auth/auth_state.h"
#include "core/providers/notifier.h"

#include <QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

#include <exception>
#include <memory>
#include <optional>

namespace savdix {

class ApiClient;
class AuthRepository;
class CatalogSync;

// Runs sign-in step by step (sign-in call, current user, terminal, catalog download) and holds
// the resulting AuthState, which the application root and every per-user provider watch.
// Failures become the state's error text; nothing here throws at the login screen except
// checkInn, whose caller shows its own message.
class AuthController : public StateNotifier<AuthState> {
    Q_OBJECT
public:
    AuthController(std::shared_ptr<AuthRepository> repository, std::shared_ptr<ApiClient> api,
                   std::shared_ptr<CatalogSync> catalog);

    // Ends in loggedIn, selectTerminal or error.
    QCoro::Task<void> login(QString loginCode, QString password);
    // Continues a sign-in that waits for a terminal (one of the state's terminals); does nothing
    // when none waits.
    QCoro::Task<void> selectTerminal(nlohmann::ordered_json terminal);
    // The company name for a tax number, which is then stored; failures reach the caller.
    QCoro::Task<QString> checkInn(QString inn);
    // Forgets the tokens and returns to loggedOut; the INN and the last login code stay.
    QCoro::Task<void> logout();

    // The login screen's text for a failed sign-in.
    static QString signInErrorText(const std::exception_ptr& failure);
    // The plain text form of a failure.
    static QString failureText(const std::exception_ptr& failure);

protected:
    // A bare state holder for tests that drive the state themselves with setState; its
    // operations must not be called.
    AuthController() = default;

private:
    struct Pending {
        nlohmann::ordered_json user;
        QString branchId;
    };

    // True while the operation numbered `attempt` is still the latest one; an older sign-in
    // that finishes after a sign-out or a newer sign-in must not overwrite their state.
    bool isCurrent(quint64 attempt) const { return attempt == attempt_; }
    QCoro::Task<bool> finishSession(quint64 attempt, nlohmann::ordered_json user, QString branchId,
                                    nlohmann::ordered_json terminal, QString loginCode);

    std::shared_ptr<AuthRepository> repository_;
    std::shared_ptr<ApiClient> api_;
    std::shared_ptr<CatalogSync> catalog_;
    std::optional<Pending> pending_;
    quint64 attempt_ = 0;
};

}  // namespace savdix
