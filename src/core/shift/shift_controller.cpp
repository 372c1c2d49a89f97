#include "core/shift/shift_controller.h"

#include "core/auth/json_text.h"
#include "core/net/http_error.h"
#include "core/shift/shift_repository.h"

#include <QPointer>

namespace savdix {

namespace {

using json = nlohmann::ordered_json;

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
        if (error.noResponse()) {
            return QStringLiteral("Internetga ulanib bo\u02BBlmadi");
        }
        const QString status = QString::number(error.status());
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

QCoro::Task<void> ShiftController::refresh() {
    QPointer<ShiftController> self(this);
    setState(state().copyWith(true));
    std::optional<QString> failure;
    try {
        const auto current = co_await repository_->current();
        if (!self) {
            co_return;
        }
        if (!current) {
            setState(ShiftState{});
            co_return;
        }
        ShiftState next;
        next.shift = current->first;
        next.summary = current->second;
        setState(next);
        co_return;
    } catch (...) {
        failure = failureText(std::current_exception(),
                              QStringLiteral("Smena holatini olishda xato"));
    }
    if (self) {
        setState(state().copyWith(false, failure));
    }
}

QCoro::Task<bool> ShiftController::open(QString branchId, QString terminalId,
                                        double openingCash) {
    QPointer<ShiftController> self(this);
    setState(state().copyWith(true));
    std::optional<QString> failure;
    try {
        Shift shift = co_await repository_->open(branchId, terminalId, openingCash);
        if (!self) {
            co_return true;
        }
        ShiftState next;
        next.shift = std::move(shift);
        setState(next);
        co_return true;
    } catch (...) {
        failure = failureText(std::current_exception(), QStringLiteral("Smena ochishda xato"));
    }
    if (self) {
        setState(state().copyWith(false, failure));
    }
    co_return false;
}

QCoro::Task<std::optional<ShiftSummary>> ShiftController::close(double countedCash) {
    if (!state().shift) {
        co_return std::nullopt;
    }
    QPointer<ShiftController> self(this);
    const QString shiftId = state().shift->id;
    setState(state().copyWith(true));
    std::optional<QString> failure;
    try {
        ShiftSummary summary = co_await repository_->close(shiftId, countedCash);
        if (self) {
            setState(ShiftState{});
        }
        co_return summary;
    } catch (...) {
        failure = failureText(std::current_exception(), QStringLiteral("Smena yopishda xato"));
    }
    if (self) {
        setState(state().copyWith(false, failure));
    }
    co_return std::nullopt;
}

}  // namespace savdix
