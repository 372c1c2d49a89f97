#pragma once

#include "core/auth/auth_state.h"
#include "core/common/outcome.h"
#include "core/providers/notifier.h"

#include <QCoroTask>
#include <QPointer>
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
// Every operation completes with an Outcome and never throws; a failed sign-in is also the
// state's error text, which the login screen shows. An operation overtaken by a newer one (a
// sign-out during a sign-in) completes as `ignored` and leaves the newer one's state alone.
class AuthController : public StateNotifier<AuthState> {
    Q_OBJECT
public:
    AuthController(std::shared_ptr<AuthRepository> repository, std::shared_ptr<ApiClient> api,
                   std::shared_ptr<CatalogSync> catalog);

    // Ends in loggedIn, selectTerminal or error (the failure's text is the state's error).
    QCoro::Task<Outcome<void>> login(QString loginCode, QString password);
    // Continues a sign-in that waits for a terminal (one of the state's terminals); `ignored`
    // when none waits.
    QCoro::Task<Outcome<void>> selectTerminal(nlohmann::ordered_json terminal);
    // The company name for a tax number, which is then stored.
    QCoro::Task<Outcome<QString>> checkInn(QString inn);
    // Forgets the tokens and returns to loggedOut; the INN and the last login code stay. The
    // till signs out even when the tokens could not be deleted; the outcome then carries that
    // failure.
    QCoro::Task<Outcome<void>> logout();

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
    QCoro::Task<Outcome<void>> finishSession(quint64 attempt, nlohmann::ordered_json user,
                                             QString branchId, nlohmann::ordered_json terminal,
                                             QString loginCode);
    // Shows a failed sign-in in the state unless a newer operation took over.
    Outcome<void> fail(const QPointer<AuthController>& self, quint64 attempt,
                       const QString& text);

    std::shared_ptr<AuthRepository> repository_;
    std::shared_ptr<ApiClient> api_;
    std::shared_ptr<CatalogSync> catalog_;
    std::optional<Pending> pending_;
    quint64 attempt_ = 0;
};

}  // namespace savdix
