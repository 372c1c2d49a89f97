#pragma once

#include "core/common/outcome.h"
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
// never leave it: they become the state's error text (the shift in hand stays) and the
// failure of the operation's outcome.
//
// Operations are numbered. An opening or closing is what the server did at the cashier's
// word, so its result always lands unless a newer opening or closing was started meanwhile. A
// refresh only reports what the server said at some moment; its result is dropped (outcome
// `ignored`) when any other operation started while it ran or when an opening or closing was
// already running as it began, so a slow refresh can never undo a newer open or close.
class ShiftController : public StateNotifier<ShiftState> {
    Q_OBJECT
public:
    explicit ShiftController(std::shared_ptr<ShiftRepository> repository);

    QCoro::Task<Outcome<void>> refresh();
    // The opened shift.
    QCoro::Task<Outcome<Shift>> open(QString branchId, QString terminalId, double openingCash);
    // The server's closing summary; `ignored` when no shift is held.
    QCoro::Task<Outcome<ShiftSummary>> close(double countedCash);

    // What the cashier reads for a failed call: the server's own message where it sent one,
    // else the status, or `fallback` for a failure that is no server call at all.
    static QString failureText(const std::exception_ptr& failure, const QString& fallback);

protected:
    // A bare state holder for tests that set the state themselves; its operations must not
    // be called.
    ShiftController() = default;

private:
    std::shared_ptr<ShiftRepository> repository_;
    quint64 latest_ = 0;       // number of the newest operation of any kind
    quint64 latestWrite_ = 0;  // number of the newest opening or closing
    int writesRunning_ = 0;
};

}  // namespace savdix
