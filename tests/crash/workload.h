#pragma once

#include "crash/crash_records.h"

#include "core/common/clock.h"
#include "core/customers/customer_repository.h"
#include "core/db/app_database.h"
#include "core/pos/sale_repository.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace savdix::crash {

// Log limits of a few dozen pages: its checkpoints run all the time, so crashes land in them.
inline WalLimits shortLogLimits() {
    WalLimits limits;
    limits.backgroundAfterPages = 40;
    limits.requestEveryPages = 20;
    limits.finishInlineBelowPages = 8;
    limits.inlineAfterPages = 400;
    return limits;
}

// Who sells, where, and in which shift.
struct TillSession {
    QString branchId = QStringLiteral("b1");
    QString terminalId = QStringLiteral("t1");
    QString cashierId = QStringLiteral("u1");
    std::optional<QString> cashierCode = QStringLiteral("1001");
    std::optional<QString> shiftId = QStringLiteral("shift-1");
};

// A till at full speed: sales of 1 to 10 lines paid in cash, by card, by phone, on credit or
// mixed; refunds of parts of earlier sales; new customers; repayments, some larger than the
// debt; now and then the last sale committed once more, as a retried checkout would. Everything goes through the real repositories on the file of `db`, one call at a time,
// and each call that returns is acknowledged through `acknowledge`.
class Workload {
public:
    using AckSink = std::function<void(const Ack&)>;

    // Sells from `catalog` (seeded by seedCatalog unless the file has another catalog).
    Workload(std::shared_ptr<AppDatabase> db, std::uint64_t seed, AckSink acknowledge,
             std::vector<CatalogProduct> catalog = crashCatalog(), TillSession session = {});

    // Writes the catalog in one transaction unless the file has it, then acknowledges it.
    QCoro::Task<void> seedCatalog();
    // One operation, chosen at random.
    QCoro::Task<void> step();
    QCoro::Task<void> sell();

private:
    QCoro::Task<void> sellAgain();
    QCoro::Task<void> refundSomething();
    QCoro::Task<void> addCustomer();
    QCoro::Task<void> repay();
    QCoro::Task<std::optional<std::pair<std::string, double>>> randomCustomer();

    int pick(int lowest, int highest);  // both included

    std::shared_ptr<AppDatabase> db_;
    std::shared_ptr<Clock> clock_;
    SaleRepository sales_;
    CustomerRepository customers_;
    std::mt19937_64 random_;
    AckSink acknowledge_;
    std::vector<CatalogProduct> catalog_;
    TillSession session_;
    std::optional<Sale> lastSale_;
};

}  // namespace savdix::crash
