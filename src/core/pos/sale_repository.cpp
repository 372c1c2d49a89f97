/*
 * Writes sales and refunds to SQLite and reads them back. commitSale prepares every row on the
 * calling coroutine and takes an outbox sequence number. It then hands the database worker a job
 * that writes the sale, lines, payments, stock, debt and outbox event in one transaction. refund
 * builds a proportional refund Sale, blocks a second concurrent refund of the same sale through
 * refundsInFlight_ and the InFlight guard, and commits it through commitSale. Each read query runs
 * one job on the worker and decodes rows into a RecordList.
 */
#include "core/pos/sale_repository.h"

#include "core/common/errors.h"
#include "core/db/record_rows.h"
#include "core/db/row_json.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <cmath>
#include <string>

namespace savdix {

namespace {

using Json = nlohmann::ordered_json;

// Binds null as NULL, integers as 64-bit, other numbers as double and booleans as 1 or 0. Arrays
// and objects throw FormatError; inside commitSale's job this happens before commit, so the
// SQLiteCpp transaction rolls back.
void bindValue(SQLite::Statement& statement, int index, const Json& value) {
    if (value.is_null()) {
        statement.bind(index);
    } else if (value.is_string()) {
        statement.bind(index, value.get_ref<const std::string&>());
    } else if (value.is_number_integer()) {
        // Checked before is_number, which is also true for integers, so integer values are not
        // bound as doubles.
        statement.bind(index, value.get<std::int64_t>());
    } else if (value.is_number()) {
        statement.bind(index, value.get<double>());
    } else if (value.is_boolean()) {
        statement.bind(index, value.get<bool>() ? 1 : 0);
    } else {
        throw FormatError(std::string("A ") + value.type_name() + " cannot be stored in a column");
    }
}

// Inserts maps that share their keys (the records' own column lists, never outside input)
// with one prepared statement; the values are bound. A row whose id is taken fails: a line
// or payment never silently moves from one sale to another.
void insertRows(SQLite::Database& db, const char* table, const std::vector<Json>& rows) {
    // Nothing is prepared for an empty list, which also keeps rows.front() from being read on an
    // empty vector.
    if (rows.empty()) {
        return;
    }
    std::string columns;
    std::string marks;
    // The column list comes from the first row. Every row is then bound by position in its own key
    // order, so all rows need the same keys in the same order, which ordered_json keeps. For
    // example, the keys id, sale_id and amount give INSERT INTO payments (id, sale_id, amount)
    // VALUES (?, ?, ?).
    for (const auto& [key, value] : rows.front().items()) {
        columns += (columns.empty() ? "" : ", ") + key;
        marks += marks.empty() ? "?" : ", ?";
    }
    SQLite::Statement insert(db, std::string("INSERT INTO ") + table + " (" + columns +
                                     ") VALUES (" + marks + ")");
    for (const auto& row : rows) {
        int index = 1;
        for (const auto& [key, value] : row.items()) {
            bindValue(insert, index++, value);
        }
        insert.exec();
        // Reset and cleared so the one prepared statement can take the next row.
        insert.reset();
        insert.clearBindings();
    }
}

// The rows of one sale's lines or payments, in storage order.
template <typename T>
RecordList<T> rowsOfSale(SQLite::Database& db, const char* table, const std::string& saleId) {
    // Ordering by rowid returns rows in the order commitSale inserted them.
    SQLite::Statement query(db, std::string("SELECT * FROM ") + table +
                                    " WHERE sale_id = ? ORDER BY rowid");
    query.bind(1, saleId);
    return decodeRows<T>(query, [](const Json& row) { return T::fromRow(row); });
}

struct StockChange {
    std::string productId;
    double delta = 0;
};

struct OutboxEvent {
    std::string eventUid;
    qint64 sequence = 0;
    std::string entityId;
    std::string payload;
    std::string createdAt;
};

struct DebtRaise {
    std::string customerId;
    double amount = 0;
    std::string updatedAt;
};

// executeStep returns true when a row with that id exists.
bool saleIsStored(SQLite::Database& db, const std::string& saleId) {
    SQLite::Statement query(db, "SELECT 1 FROM sales WHERE id = ?");
    query.bind(1, saleId);
    return query.executeStep();
}

// Releases a refunded sale's in-flight mark however the refund ends.
class InFlight {
public:
    InFlight(std::set<QString>& marks, QString id) : marks_(marks), id_(std::move(id)) {}
    // Runs on every exit, including when commitSale throws, so a failed refund does not block a
    // later attempt for the same sale.
    ~InFlight() { marks_.erase(id_); }
    InFlight(const InFlight&) = delete;
    InFlight& operator=(const InFlight&) = delete;

private:
    std::set<QString>& marks_;
    QString id_;
};

}  // namespace

SaleRepository::SaleRepository(std::shared_ptr<AppDatabase> db, std::shared_ptr<Clock> clock,
                               UuidGenerator newId)
    : db_(std::move(db)), clock_(std::move(clock)), newId_(std::move(newId)) {}

QCoro::Task<bool> SaleRepository::commitSale(Sale sale) {
    // Everything the transaction writes is prepared here, so the worker only binds and steps.
    const Json row = sale.toRow();
    std::vector<Json> items;
    items.reserve(sale.items.size());
    std::vector<StockChange> stock;
    stock.reserve(sale.items.size());
    // A sale subtracts stock and a refund adds it back. For example, a 2.5 kg line gives a delta
    // of -2.5 for a sale and +2.5 for a refund.
    const double direction = sale.isRefund() ? 1.0 : -1.0;
    for (const auto& item : sale.items) {
        items.push_back(item.toMap());
        stock.push_back({item.productId.toStdString(), direction * item.quantity});
    }
    std::vector<Json> payments;
    payments.reserve(sale.payments.size());
    for (const auto& payment : sale.payments) {
        payments.push_back(payment.toMap());
    }
    const std::string payload = sale.toSyncPayload().dump();
    // The credit part goes on the customer's debt in the sale's own transaction: a crash
    // between two commits would leave a credit sale whose debt was never raised.
    std::optional<DebtRaise> debt;
    const double credit = sale.creditAmount();
    // A credit part without a customer raises no debt.
    if (credit > 0 && sale.customerId) {
        debt = DebtRaise{sale.customerId->toStdString(), credit,
                         clock_->localIsoNow().toStdString()};
    }

    // Awaited before the job is queued, so the sequence number is already fixed when the
    // transaction starts.
    const qint64 sequence = co_await db_->nextSequence();
    const OutboxEvent event{newId_().toStdString(), sequence, sale.id.toStdString(), payload,
                            clock_->utcIsoNow().toStdString()};

    // Captures copies of everything it writes and never touches this, so the job does not depend
    // on the repository's members while it runs on the worker.
    auto job = [row, items, payments, stock, debt, event](SQLite::Database& db) {
        SQLite::Transaction transaction(db);
        // Returning before commit lets the transaction's destructor roll back, and nothing has
        // been written at that point anyway.
        if (saleIsStored(db, event.entityId)) {
            return false;  // an earlier attempt got through; its sequence number stays unused
        }
        insertRows(db, "sales", std::vector<Json>(1, row));
        insertRows(db, "sale_items", items);
        insertRows(db, "payments", payments);
        // One prepared update is reused for every line, and both parameters are rebound each time.
        // An id that matches no product changes no row and raises no error.
        SQLite::Statement update(db, "UPDATE products SET stock = stock + ? WHERE id = ?");
        for (const auto& change : stock) {
            update.bind(1, change.delta);
            update.bind(2, change.productId);
            update.exec();
            update.reset();
        }
        if (debt) {
            // An id that matches no customer likewise changes nothing.
            SQLite::Statement raise(db,
                                    "UPDATE customers SET debt_balance = debt_balance + ?, "
                                    "updated_at = ? WHERE id = ?");
            raise.bind(1, debt->amount);
            raise.bind(2, debt->updatedAt);
            raise.bind(3, debt->customerId);
            raise.exec();
        }
        SQLite::Statement queue(
            db,
            "INSERT INTO sync_queue (event_uid, sequence, entity_type, entity_id, operation, "
            "payload, status, attempts, created_at) "
            "VALUES (?, ?, 'sale', ?, 'create', ?, 'pending', 0, ?)");
        queue.bind(1, event.eventUid);
        queue.bind(2, static_cast<std::int64_t>(event.sequence));
        queue.bind(3, event.entityId);
        queue.bind(4, event.payload);
        queue.bind(5, event.createdAt);
        queue.exec();
        transaction.commit();  // anything thrown before this rolls the whole sale back
        return true;
    };
    // Completes with the job's result: true when the sale was written, false when its id was
    // already stored.
    co_return co_await db_->run(std::move(job));
}

QCoro::Task<std::optional<Sale>> SaleRepository::refund(QString branchId,
                                                        std::optional<QString> cashierCode,
                                                        QString cashierId, StoredSale refundedSale,
                                                        std::vector<RefundLine> lines,
                                                        std::optional<QString> shiftId,
                                                        QString terminalId) {
    const QString refundedId = refundedSale.sale.id;
    // Throws before any row is built or any in-flight mark is taken.
    if (refundedId.isEmpty()) {
        throw FormatError("The refunded sale has no id");
    }

    Sale sale;
    sale.id = newId_();
    sale.branchId = branchId;
    sale.terminalId = terminalId;
    sale.shiftId = shiftId;
    sale.cashierId = cashierId;
    sale.cashierCode = cashierCode;
    sale.type = QString::fromLatin1(Sale::typeRefund);
    sale.refundOf = refundedId;

    for (const auto& line : lines) {
        // Checked before the skip below: NaN compares false with 0, so it would otherwise pass the
        // quantity <= 0 test.
        if (!std::isfinite(line.quantity)) {
            throw FormatError("A refund quantity must be a finite number");
        }
        if (line.quantity <= 0) {
            continue;
        }
        const SaleItem& stored = line.item;
        // A line of another sale would hand back goods that this sale never sold.
        if (!stored.saleId.isEmpty() && stored.saleId != refundedId) {
            throw FormatError("A refunded line belongs to another sale");
        }
        if (stored.productId.isEmpty() || stored.name.isEmpty()) {
            throw FormatError("A refunded line has no product id or name");
        }
        // Scales the stored amounts to the returned part; a stored quantity of 0 gives a ratio of
        // 0. For example, returning 1 of 4 gives 0.25, so a line total of 40 000 becomes 10 000
        // and a discount of 2 000 becomes 500.
        const double ratio = stored.quantity == 0 ? 0 : line.quantity / stored.quantity;

        SaleItem item;
        // A fresh id, because insertRows fails on an id already taken, such as the original
        // line's.
        item.id = newId_();
        item.saleId = sale.id;
        item.productId = stored.productId;
        item.name = stored.name;
        item.barcode = stored.barcode;
        item.mxik = stored.mxik;
        item.quantity = line.quantity;
        item.unitPrice = stored.unitPrice;
        item.costPrice = stored.costPrice;
        item.vatRate = stored.vatRate;
        item.lineTotal = stored.lineTotal * ratio;
        item.discount = stored.discount * ratio;
        item.vatAmount = stored.vatAmount * ratio;

        // The subtotal is unit price times returned quantity and is not scaled from a stored
        // value. The other totals sum the scaled line amounts.
        sale.subtotal += item.unitPrice * item.quantity;
        sale.discountTotal += item.discount;
        sale.vatTotal += item.vatAmount;
        sale.total += item.lineTotal;
        sale.items.push_back(std::move(item));
    }

    // Every refund is paid out in cash, whatever paid for the sale.
    SalePayment payout;
    payout.id = newId_();
    payout.saleId = sale.id;
    payout.method = QStringLiteral("cash");
    // When every line is skipped, the refund still commits, with no lines, a total of 0 and a cash
    // payout of 0.
    payout.amount = sale.total;
    sale.payments.push_back(std::move(payout));
    sale.soldAt = clock_->utcIsoNow();

    // A second confirmation while the first is being written would pay the same goods out
    // twice; it records nothing.
    if (!refundsInFlight_.insert(refundedId).second) {
        co_return std::nullopt;
    }
    // Lives across the co_await until the coroutine ends.
    const InFlight mark(refundsInFlight_, refundedId);
    co_await commitSale(sale);
    co_return sale;
}

QCoro::Task<RecordList<StoredSale>> SaleRepository::refundsOf(QString saleId) {
    auto job = [id = saleId.toStdString()](SQLite::Database& db) {
        SQLite::Statement query(db,
                                "SELECT * FROM sales WHERE refund_of = ? ORDER BY sold_at DESC");
        query.bind(1, id);
        return decodeRows<StoredSale>(query, &StoredSale::fromRow);
    };
    return db_->run(std::move(job));
}

// Sums over every refund of the sale, grouped by product, so two lines of one product merge. For
// example, refunds returning 1 and 2 of a product give 3. A product never refunded has no key.
QCoro::Task<std::map<QString, double>> SaleRepository::refundedQtyByProduct(QString saleId) {
    auto job = [id = saleId.toStdString()](SQLite::Database& db) {
        SQLite::Statement query(
            db,
            "SELECT si.product_id AS pid, SUM(si.quantity) AS q FROM sale_items si "
            "JOIN sales s ON si.sale_id = s.id "
            "WHERE s.refund_of = ? AND s.type = 'refund' GROUP BY si.product_id");
        query.bind(1, id);
        std::map<QString, double> returned;
        // Column 0 is pid and column 1 is q. One row comes back per product.
        while (query.executeStep()) {
            returned[QString::fromStdString(query.getColumn(0).getString())] =
                query.getColumn(1).getDouble();
        }
        return returned;
    };
    return db_->run(std::move(job));
}

QCoro::Task<RecordList<SaleItem>> SaleRepository::saleItems(QString saleId) {
    auto job = [id = saleId.toStdString()](SQLite::Database& db) {
        return rowsOfSale<SaleItem>(db, "sale_items", id);
    };
    return db_->run(std::move(job));
}

QCoro::Task<RecordList<SalePayment>> SaleRepository::salePayments(QString saleId) {
    auto job = [id = saleId.toStdString()](SQLite::Database& db) {
        return rowsOfSale<SalePayment>(db, "payments", id);
    };
    return db_->run(std::move(job));
}

QCoro::Task<Sale> SaleRepository::receiptSale(StoredSale stored) {
    Sale sale = stored.sale;
    // Fills only the returned copy; nothing is written back to the database.
    if (sale.soldAt.isEmpty()) {
        sale.soldAt = clock_->utcIsoNow();
    }
    auto job = [id = sale.id.toStdString()](SQLite::Database& db) {
        auto items = rowsOfSale<SaleItem>(db, "sale_items", id);
        auto payments = rowsOfSale<SalePayment>(db, "payments", id);
        // Throws with the first error of whichever list failed. When both failed, the lines' error
        // is reported.
        if (!items.complete() || !payments.complete()) {
            const RowError& first = items.complete() ? payments.errors.front()
                                                     : items.errors.front();
            throw FormatError("A stored part of the receipt cannot be read (" +
                              first.rowId.toStdString() + "): " + first.message.toStdString());
        }
        return std::make_pair(std::move(items.records), std::move(payments.records));
    };
    auto parts = co_await db_->run(std::move(job));
    sale.items = std::move(parts.first);
    sale.payments = std::move(parts.second);
    co_return sale;
}

QCoro::Task<RecordList<StoredSale>> SaleRepository::recentSales(
    std::optional<QString> branchId, std::optional<QString> cashierId) {
    std::string where;
    std::vector<std::string> arguments;
    // Conditions are joined with AND and bound in push order, cashier first. With both filters
    // set, the query reads WHERE cashier_id = ? AND branch_id = ?; with neither, it has no WHERE.
    if (cashierId) {
        where = "cashier_id = ?";
        arguments.push_back(cashierId->toStdString());
    }
    if (branchId) {
        where += where.empty() ? "branch_id = ?" : " AND branch_id = ?";
        arguments.push_back(branchId->toStdString());
    }
    auto job = [where, arguments](SQLite::Database& db) {
        // The limit is a compile-time constant, so it is joined into the text instead of being
        // bound.
        SQLite::Statement query(db, "SELECT * FROM sales" +
                                        (where.empty() ? std::string() : " WHERE " + where) +
                                        " ORDER BY sold_at DESC LIMIT " +
                                        std::to_string(recentLimit));
        int index = 1;
        for (const auto& argument : arguments) {
            query.bind(index++, argument);
        }
        return decodeRows<StoredSale>(query, &StoredSale::fromRow);
    };
    return db_->run(std::move(job));
}

QCoro::Task<RecordList<SyncIssue>> SaleRepository::syncIssues() {
    auto job = [](SQLite::Database& db) {
        // Every status other than acked is listed: newest sequence first, at most issueLimit rows.
        SQLite::Statement query(db,
                                "SELECT entity_type, status, attempts, last_error, created_at "
                                "FROM sync_queue WHERE status != 'acked' "
                                "ORDER BY sequence DESC LIMIT " +
                                    std::to_string(issueLimit));
        return decodeRows<SyncIssue>(query, &SyncIssue::fromRow);
    };
    return db_->run(std::move(job));
}

}  // namespace savdix
