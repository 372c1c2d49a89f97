/*
 * Holds the open shift as StateNotifier state and drives refresh, open and close against the shift
 * repository. Each call bumps latest_; open and close also bump latestWrite_ and count themselves
 * in writesRunning_. After the awaited call, these counters decide whether the result may still
 * replace the state. A QPointer guards every step after a suspension, since the controller can be
 * destroyed while a call is pending.
 */
#include "core/shift/shift_controller.h"

#include "core/auth/json_text.h"
#include "core/net/http_error.h"
#include "core/shift/shift_repository.h"

#include <QPointer>

namespace savdix {

namespace {

using json = nlohmann::ordered_json;

// A member that jsonText cannot turn into text yields an empty string.
QString valueText(const json& value) {
    return jsonText(value).value_or(QString());
}

}  // namespace

ShiftController::ShiftController(std::shared_ptr<ShiftRepository> repository)
    : repository_(std::move(repository)) {}

QString ShiftController::failureText(const std::exception_ptr& failure, const QString& fallback) {
    try {
        std::rethrow_exception(failure);
    } catch (const HttpError& error) {
        // Without a response there is no status or body, so a fixed connection message is shown.
        if (error.noResponse()) {
            return QStringLiteral("Internetga ulanib bo\u02BBlmadi");
        }
        const QString status = QString::number(error.status());
        // "message" is tried before "error", and the first non-null one is shown with the status:
        // status 409 with message "busy" gives "Xato (409): busy".
        for (const char* member : {"message", "error"}) {
            const json& value = jsonMember(error.body(), member);
            if (!value.is_null()) {
                return QStringLiteral("Xato (") + status + QStringLiteral("): ") +
                       valueText(value);
            }
        }
        return QStringLiteral("Server xatosi (") + status + QStringLiteral(")");
    } catch (...) {
        return fallback;
    }
}

QCoro::Task<Outcome<void>> ShiftController::refresh() {
    QPointer<ShiftController> self(this);
    const quint64 ticket = ++latest_;
    // This is captured at the start, so a write already running makes this refresh's result
    // unusable even if the refresh finishes last.
    const bool writeRunning = writesRunning_ > 0;
    const auto stands = [&] { return self && ticket == latest_ && !writeRunning; };
    setState(state().copyWith(true));
    std::optional<QString> failure;
    try {
        const auto current = co_await repository_->current();
        if (!stands()) {
            co_return Outcome<void>::failed(Failure::ignored());
        }
        ShiftState next;
        if (current) {
            next.shift = current->first;
            next.summary = current->second;
        }
        // A fresh ShiftState replaces the old one, so when the server reports no current shift,
        // the held shift and any earlier error are cleared.
        setState(next);
        co_return Outcome<void>::success();
    } catch (...) {
        failure = failureText(std::current_exception(),
                              QStringLiteral("Smena holatini olishda xato"));
    }
    // A stale refresh does not write its error either, so an older failure cannot overwrite newer
    // state.
    if (!stands()) {
        co_return Outcome<void>::failed(Failure::ignored());
    }
    setState(state().copyWith(false, failure));
    co_return Outcome<void>::failed(Failure::error(*failure));
}

QCoro::Task<Outcome<Shift>> ShiftController::open(QString branchId, QString terminalId,
                                                  double openingCash) {
    QPointer<ShiftController> self(this);
    ++latest_;
    const quint64 ticket = ++latestWrite_;
    ++writesRunning_;
    setState(state().copyWith(true));
    std::optional<Shift> opened;
    std::optional<QString> failure;
    try {
        opened = co_await repository_->open(branchId, terminalId, openingCash);
    } catch (...) {
        failure = failureText(std::current_exception(), QStringLiteral("Smena ochishda xato"));
    }
    // writesRunning_ is decremented only while the controller lives. The state is written only if
    // no newer open or close started meanwhile, so an earlier slow write cannot override a later
    // one.
    if (self) {
        --writesRunning_;
        if (ticket == latestWrite_) {
            ShiftState next;
            next.shift = opened;
            // On success the state holds just the new shift with no summary or error. On failure
            // the held state stays, with its error text set.
            setState(opened ? next : state().copyWith(false, failure));
        }
    }
    if (!opened) {
        co_return Outcome<Shift>::failed(Failure::error(*failure));
    }
    co_return Outcome<Shift>::success(*opened);
}

QCoro::Task<Outcome<ShiftSummary>> ShiftController::close(double countedCash) {
    if (!state().shift) {
        co_return Outcome<ShiftSummary>::failed(Failure::ignored());
    }
    QPointer<ShiftController> self(this);
    // The id is copied before awaiting because the state may change while the close runs.
    const QString shiftId = state().shift->id;
    ++latest_;
    const quint64 ticket = ++latestWrite_;
    ++writesRunning_;
    setState(state().copyWith(true));
    std::optional<ShiftSummary> summary;
    std::optional<QString> failure;
    try {
        summary = co_await repository_->close(shiftId, countedCash);
    } catch (...) {
        failure = failureText(std::current_exception(), QStringLiteral("Smena yopishda xato"));
    }
    if (self) {
        --writesRunning_;
        if (ticket == latestWrite_) {
            // A successful close resets the state to no shift at all.
            setState(summary ? ShiftState{} : state().copyWith(false, failure));
        }
    }
    if (!summary) {
        co_return Outcome<ShiftSummary>::failed(Failure::error(*failure));
    }
    co_return Outcome<ShiftSummary>::success(*summary);
}

}  // namespace savdix
