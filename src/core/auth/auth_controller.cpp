/*
 * Runs sign-in as a chain of coroutine steps and publishes each stage through setState: sign-in
 * call, current user, terminals, an optional terminal choice, then the login code and the catalog
 * pull. Every operation takes a fresh number from attempt_. After each co_await it checks that the
 * controller still exists (through QPointer) and that its number is still current; if not, it
 * gives up as ignored. pending_ carries the user and branch from login to selectTerminal when no
 * terminal can be chosen automatically. Exceptions are caught and turned into text, so callers
 * always receive an Outcome.
 */
#include "core/auth/auth_controller.h"

#include "core/auth/auth_error.h"
#include "core/auth/auth_repository.h"
#include "core/auth/json_text.h"
#include "core/auth/pos_session_builder.h"
#include "core/catalog/catalog_sync.h"
#include "core/common/errors.h"
#include "core/net/api_client.h"
#include "core/net/http_error.h"

#include <QPointer>

namespace savdix {

namespace {

using json = nlohmann::ordered_json;

// jsonMember makes a body that is not an object, or that lacks a text "message", yield no value;
// the caller then uses its own default text.
std::optional<QString> bodyMessage(const HttpError& error) {
    const json& message = jsonMember(error.body(), "message");
    if (!message.is_string()) {
        return std::nullopt;
    }
    return QString::fromStdString(message.get<std::string>());
}

// The user's branch: absent means not assigned; anything but a text is a malformed answer.
QString branchIdOf(const json& user) {
    // jsonMember returns null both for an explicit null and for a missing member, so both mean
    // "not assigned"; a number such as 7 is a FormatError instead.
    const json& branch = jsonMember(user, "branch_id");
    if (branch.is_null()) {
        throw AuthCheckError(QStringLiteral("Bu foydalanuvchi filialga biriktirilmagan."));
    }
    if (!branch.is_string()) {
        throw FormatError("the current user's \"branch_id\" is not a text");
    }
    return QString::fromStdString(branch.get<std::string>());
}

}  // namespace

AuthController::AuthController(std::shared_ptr<AuthRepository> repository,
                               std::shared_ptr<ApiClient> api,
                               std::shared_ptr<CatalogSync> catalog)
    : repository_(std::move(repository)), api_(std::move(api)), catalog_(std::move(catalog)) {}

QCoro::Task<Outcome<void>> AuthController::login(QString loginCode, QString password) {
    QPointer<AuthController> self(this);
    // Pre-increment: the first sign-in is attempt 1, and any later login, selectTerminal or logout
    // raises attempt_ and so makes this one stale.
    const quint64 attempt = ++attempt_;
    // A terminal choice left over from an earlier attempt must not finish this one.
    pending_.reset();
    // copyWith clears any earlier error but keeps the terminals offered before.
    setState(state().copyWith(AuthStatus::loading));

    // The handler only records the text; the report comes after it through fail, which checks once
    // more whether this attempt is still current.
    std::optional<QString> failure;
    try {
        co_await repository_->login(loginCode, password);
        if (!self || !isCurrent(attempt)) {
            co_return Outcome<void>::failed(Failure::ignored());
        }
        json user = co_await repository_->me();
        if (!self || !isCurrent(attempt)) {
            co_return Outcome<void>::failed(Failure::ignored());
        }
        // A missing branch throws AuthCheckError, which the catch turns into its "Exception: "
        // text through signInErrorText and failureText.
        const QString branchId = branchIdOf(user);
        std::vector<json> terminals = co_await repository_->terminals(branchId);
        if (!self || !isCurrent(attempt)) {
            co_return Outcome<void>::failed(Failure::ignored());
        }
        if (terminals.empty()) {
            throw AuthCheckError(QStringLiteral("Filialda faol terminal topilmadi."));
        }
        // chooseTerminal returns a terminal only for the user's own terminal_id or a
        // single-terminal branch; any other case waits for the cashier.
        if (std::optional<json> chosen = chooseTerminal(user, terminals)) {
            co_return co_await finishSession(attempt, std::move(user), branchId,
                                             std::move(*chosen), loginCode);
        }
        // The user and branch wait in pending_ for selectTerminal, and the state offers every
        // terminal with the error cleared.
        pending_ = Pending{std::move(user), branchId};
        setState(state().copyWith(AuthStatus::selectTerminal, std::nullopt, std::move(terminals)));
        co_return Outcome<void>::success();
    } catch (...) {
        failure = signInErrorText(std::current_exception());
    }
    co_return fail(self, attempt, *failure);
}

QCoro::Task<Outcome<void>> AuthController::selectTerminal(json terminal) {
    // With nothing waiting (for example after logout reset pending_), the call completes as
    // ignored and leaves the state untouched.
    if (!pending_) {
        co_return Outcome<void>::failed(Failure::ignored());
    }
    QPointer<AuthController> self(this);
    const quint64 attempt = ++attempt_;
    // A copy, because a login or logout during the awaits below resets pending_, which would leave
    // a reference dangling.
    const Pending pending = *pending_;
    setState(state().copyWith(AuthStatus::loading));

    std::optional<QString> failure;
    try {
        // When the user has no login_code, this is empty, and finishSession reads the same member,
        // so the session's login code ends up empty.
        const QString loginCode =
            jsonText(jsonMember(pending.user, "login_code")).value_or(QString());
        co_return co_await finishSession(attempt, pending.user, pending.branchId,
                                         std::move(terminal), loginCode);
    } catch (...) {
        // Here failureText is used instead of the status-based login texts of signInErrorText.
        failure = failureText(std::current_exception());
    }
    co_return fail(self, attempt, *failure);
}

Outcome<void> AuthController::fail(const QPointer<AuthController>& self, quint64 attempt,
                                   const QString& text) {
    if (!self || !isCurrent(attempt)) {
        return Outcome<void>::failed(Failure::ignored());
    }
    setState(state().copyWith(AuthStatus::error, text));
    return Outcome<void>::failed(Failure::error(text));
}

// The steps run in order: store the login code, pull the catalog, and only then announce loggedIn.
// Exceptions propagate to the caller's catch. pending_ is reset only on success, so a failed pull
// leaves the terminal choice open for another selectTerminal.
QCoro::Task<Outcome<void>> AuthController::finishSession(quint64 attempt, json user, QString branchId,
                                                json terminal, QString loginCode) {
    QPointer<AuthController> self(this);
    // The server's login_code wins over the typed one; a numeric code such as 1234 becomes "1234"
    // through jsonText.
    const QString sessionLoginCode =
        jsonText(jsonMember(user, "login_code")).value_or(loginCode);
    co_await api_->setLastLoginCode(sessionLoginCode);
    if (!self || !isCurrent(attempt)) {
        co_return Outcome<void>::failed(Failure::ignored());
    }
    co_await catalog_->pull();
    if (!self || !isCurrent(attempt)) {
        co_return Outcome<void>::failed(Failure::ignored());
    }
    pending_.reset();
    // A fresh state instead of copyWith, so the error and the offered terminals are dropped.
    AuthState next;
    next.status = AuthStatus::loggedIn;
    // buildPosSession throws FormatError for a user or terminal without a text id, which reaches
    // the caller's catch and becomes an error state.
    next.session = buildPosSession(user, branchId, terminal, sessionLoginCode);
    setState(std::move(next));
    co_return Outcome<void>::success();
}

// Neither attempt_ nor the state is touched; the exception itself travels in the Failure next to
// its text.
QCoro::Task<Outcome<QString>> AuthController::checkInn(QString inn) {
    std::exception_ptr failure;
    try {
        QString company = co_await repository_->checkAndSaveInn(inn);
        co_return Outcome<QString>::success(std::move(company));
    } catch (...) {
        failure = std::current_exception();
    }
    co_return Outcome<QString>::failed(Failure::error(failureText(failure), failure));
}

QCoro::Task<Outcome<void>> AuthController::logout() {
    QPointer<AuthController> self(this);
    // This first increment makes any sign-in in flight stale at once, before the tokens are
    // deleted.
    ++attempt_;
    pending_.reset();
    std::exception_ptr failure;
    try {
        co_await repository_->logout();
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        // The cashier asked to leave: the till signs out even when the tokens could not be
        // deleted, and the caller still hears of that failure.
        ++attempt_;
        // The second increment above also makes stale any sign-in started while the tokens were
        // being deleted; AuthState{} is loggedOut with no session, error or terminals.
        setState(AuthState{});
    }
    // The failure is reported even when the controller is gone and the state could not be reset.
    if (failure) {
        co_return Outcome<void>::failed(Failure::error(failureText(failure), failure));
    }
    co_return Outcome<void>::success();
}

// 401 and 403 prefer the server's "message" over a fixed text. Every other HTTP status gives a
// connection text that wraps error.message(); a 500, for example, reads as the "cannot reach
// server" sentence with that message in brackets. Errors other than HttpError fall through to
// failureText.
QString AuthController::signInErrorText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const HttpError& error) {
        if (error.status() == 401) {
            return bodyMessage(error).value_or(QStringLiteral("Login yoki parol noto'g'ri."));
        }
        if (error.status() == 403) {
            return bodyMessage(error).value_or(
                QStringLiteral("Bu ilovaga kirishga ruxsat yoʻq."));
        }
        return QStringLiteral("Serverga ulanib bo'lmadi (") + error.message() +
               QStringLiteral("). Sozlamalarda API manzilini tekshiring.");
    } catch (...) {
        return failureText(std::current_exception());
    }
}

// AuthCheckError must be caught before std::exception, since it derives from runtime_error;
// otherwise it would lose its "Exception: " prefix.
QString AuthController::failureText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const AuthCheckError& error) {
        return error.textForm();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

}  // namespace savdix
