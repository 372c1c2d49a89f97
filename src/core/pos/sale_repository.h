#pragma once

#include "core/common/clock.h"
#include "core/common/uuid.h"
#include "core/db/app_database.h"
#include "core/models/record_list.h"
#include "core/models/sale.h"
#include "core/models/stored_sale.h"

#include <QCoroTask>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace savdix {

// A stored line of the sale being refunded and how much of it comes back.
struct RefundLine {
    SaleItem item;
    double quantity = 0;
};

// Writes sales and refunds together with their stock changes, the customer's debt and the
// outbox event, and answers the read queries of history, receipts and the sync sheet. Rows
// are decoded into records on the database worker; a row that cannot be read is listed as an
// error of its list instead of failing the whole list.
class SaleRepository {
public:
    static constexpr int recentLimit = 200;
    static constexpr int issueLimit = 20;

    // `clock` stamps outbox rows, debts and refunds; `newId` makes event, refund, line and
    // payment ids.
    SaleRepository(std::shared_ptr<AppDatabase> db, std::shared_ptr<Clock> clock,
                   UuidGenerator newId = &newUuid);

    // Takes the next outbox sequence number (its own transaction, spent even if what follows
    // fails), then in one transaction: the sale row, its lines, its payments, the stock of
    // every line (down for a sale, up for a refund), the debt of the sale's customer raised by
    // its credit part, and one "sale" outbox event. All or nothing. A sale whose id is already
    // stored changes nothing and completes with false, so a retry after an unclear failure
    // never sells, raises a debt or queues an event twice. Throws DbError.
    QCoro::Task<bool> commitSale(Sale sale);

    // Builds a refund of the given lines with amounts in proportion to the returned quantity,
    // paid out in cash, and commits it. Lines returning 0 or less are skipped. Completes with
    // nothing, recording nothing, while another refund of the same sale is being recorded (a
    // confirmation given twice). A line without its product id or name, or of another sale,
    // throws FormatError before anything is written; the commit throws DbError.
    QCoro::Task<std::optional<Sale>> refund(QString branchId, std::optional<QString> cashierCode,
                                            QString cashierId, StoredSale refundedSale,
                                            std::vector<RefundLine> lines,
                                            std::optional<QString> shiftId, QString terminalId);

    // Refunds of a sale, newest first.
    QCoro::Task<RecordList<StoredSale>> refundsOf(QString saleId);
    // Per product (not per line): how much refunds of the sale have already taken back.
    QCoro::Task<std::map<QString, double>> refundedQtyByProduct(QString saleId);
    QCoro::Task<RecordList<SaleItem>> saleItems(QString saleId);
    QCoro::Task<RecordList<SalePayment>> salePayments(QString saleId);
    // A stored sale with its lines and payments, for printing or showing its receipt once
    // more. An empty sold-at becomes now. A line or payment that cannot be read throws
    // FormatError: a receipt is never printed with a part missing.
    QCoro::Task<Sale> receiptSale(StoredSale stored);
    // The newest sales (refunds included) of the cashier and/or branch; of everyone without.
    QCoro::Task<RecordList<StoredSale>> recentSales(std::optional<QString> branchId,
                                                    std::optional<QString> cashierId);
    // The newest outbox rows not yet acknowledged, for the sync sheet.
    QCoro::Task<RecordList<SyncIssue>> syncIssues();

private:
    std::shared_ptr<AppDatabase> db_;
    std::shared_ptr<Clock> clock_;
    UuidGenerator newId_;
    std::set<QString> refundsInFlight_;  // ids of sales whose refund is being recorded
};

}  // namespace savdix
