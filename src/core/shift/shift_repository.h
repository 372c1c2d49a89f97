#pragma once

#include "core/models/shift.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

namespace savdix {

class ApiClient;
class AppDatabase;
class Clock;

// The three shift calls of the server, and a shift's totals worked out from this till's own
// sales (the X report works offline).
class ShiftRepository {
public:
    using Current = std::pair<Shift, ShiftSummary>;

    ShiftRepository(std::shared_ptr<ApiClient> api, std::shared_ptr<AppDatabase> db,
                    std::shared_ptr<Clock> clock);
    virtual ~ShiftRepository() = default;

    // The caller's open shift with the server's live summary; nothing when none is open.
    QCoro::Task<std::optional<Current>> current();
    QCoro::Task<Shift> open(QString branchId, QString terminalId, double openingCash);
    QCoro::Task<ShiftSummary> close(QString shiftId, double countedCash);
    QCoro::Task<ShiftSummary> localSummary(QString shiftId, double openingCash);

private:
    std::shared_ptr<ApiClient> api_;
    std::shared_ptr<AppDatabase> db_;
    std::shared_ptr<Clock> clock_;
};

}  // namespace savdix
