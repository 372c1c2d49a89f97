#pragma once

#include "core/common/clock.h"
#include "core/common/uuid.h"
#include "core/db/app_database.h"
#include "core/models/sale.h"

#include <QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace savdix {

// A stored line of the sale being refunded (a `sale_items` row map) and how much of it comes
// back.
struct RefundLine {
    nlohmann::ordered_json item;
    double quantity = 0;
};

// Writes sales and refunds together with their stock changes and outbox event, and answers
// the read queries of history, receipts and the sync sheet. Rows are handed out as the row
// maps the screens read (`nlohmann::ordered_json` keyed by column).
class SaleRepository {
public:
    static constexpr int recentLimit = 200;
    static constexpr int issueLimit = 20;

    // `clock` stamps outbox rows and refunds; `newId` makes event, refund, line and payment ids.
    SaleRepository(std::shared_ptr<AppDatabase> db, std::shared_ptr<Clock> clock,
                   UuidGenerator newId = &newUuid);

    // Takes the next outbox sequence number (its own transaction, spent even if what follows
    // fails), then in one transaction: the sale row, its lines, its payments, the stock of
    // every line (down for a sale, up for a refund) and one "sale" outbox event. All or nothing.
    QCoro::Task<void> commitSale(Sale sale);

    // Builds a refund of the given lines with amounts in proportion to the returned quantity,
    // paid out in cash, and commits it. Lines returning 0 or less are skipped. A sale row or
    // line without its ids or name throws FormatError before anything is written.
    QCoro::Task<Sale> refund(QString branchId, std::optional<QString> cashierCode,
                             QString cashierId, nlohmann::ordered_json refundedSale,
                             std::vector<RefundLine> lines, std::optional<QString> shiftId,
                             QString terminalId);

    // Refund rows of a sale, newest first.
    QCoro::Task<std::vector<nlohmann::ordered_json>> refundsOf(QString saleId);
    // Per product (not per line): how much refunds of the sale have already taken back.
    QCoro::Task<std::map<QString, double>> refundedQtyByProduct(QString saleId);
    QCoro::Task<std::vector<nlohmann::ordered_json>> saleItems(QString saleId);
    QCoro::Task<std::vector<nlohmann::ordered_json>> salePayments(QString saleId);
    // A stored sale as a record again, for printing or showing its receipt once more. Absent
    // values take harmless defaults (empty texts, 0, "sale", "cash", now).
    QCoro::Task<Sale> receiptSale(nlohmann::ordered_json saleRow);
    // The newest rows (refunds included) of the cashier and/or branch; of everyone without.
    QCoro::Task<std::vector<nlohmann::ordered_json>> recentSales(std::optional<QString> branchId,
                                                                 std::optional<QString> cashierId);
    // The newest outbox rows not yet acknowledged, for the sync sheet.
    QCoro::Task<std::vector<nlohmann::ordered_json>> syncIssues();

private:
    std::shared_ptr<AppDatabase> db_;
    std::shared_ptr<Clock> clock_;
    UuidGenerator newId_;
};

}  // namespace savdix
