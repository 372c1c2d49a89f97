#pragma once

#include "core/models/shift.h"
#include "core/providers/notifier.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

namespace savdix {

class ShiftRepository;

// Knows whether a shift is open on the server and runs opening and closing. Server failures
// never leave it: they become the state's error text, and the shift in hand stays.
class ShiftController : public StateNotifier<ShiftState> {
    Q_OBJECT
public:
    explicit ShiftController(std::shared_ptr<ShiftRepository> repository);

    QCoro::Task<void> refresh();
    // True when the shift was opened.
    QCoro::Task<bool> open(QString branchId, QString terminalId, double openingCash);
    // The server's closing summary; nothing when no shift is held or closing failed.
    QCoro::Task<std::optional<ShiftSummary>> close(double countedCash);

    // What the cashier reads for a failed call: the server's own message where it sent one,
    // else the status, or `fallback` for a failure that is no server call at all.
    static QString failureText(const std::exception_ptr& failure, const QString& fallback);

private:
    std::shared_ptr<ShiftRepository> repository_;
};

}  // namespace savdix
