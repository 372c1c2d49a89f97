#include "core/pos/sale_repository.h"

#include "core/common/errors.h"
#include "core/db/row_json.h"
#include "core/models/map_read.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <cmath>
#include <string>

namespace savdix {

namespace {

using Json = nlohmann::ordered_json;

void bindValue(SQLite::Statement& statement, int index, const Json& value) {
    if (value.is_null()) {
        statement.bind(index);
    } else if (value.is_string()) {
        statement.bind(index, value.get_ref<const std::string&>());
    } else if (value.is_number_integer()) {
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
// with one prepared statement; the values are bound.
void insertOrReplace(SQLite::Database& db, const char* table, const std::vector<Json>& rows) {
    if (rows.empty()) {
        return;
    }
    std::string columns;
    std::string marks;
    for (const auto& [key, value] : rows.front().items()) {
        columns += (columns.empty() ? "" : ", ") + key;
        marks += marks.empty() ? "?" : ", ?";
    }
    SQLite::Statement insert(db, std::string("INSERT OR REPLACE INTO ") + table + " (" + columns +
                                     ") VALUES (" + marks + ")");
    for (const auto& row : rows) {
        int index = 1;
        for (const auto& [key, value] : row.items()) {
            bindValue(insert, index++, value);
        }
        insert.exec();
        insert.reset();
        insert.clearBindings();
    }
}

std::vector<Json> readRows(SQLite::Statement& statement) {
    std::vector<Json> rows;
    while (statement.executeStep()) {
        rows.push_back(rowToJson(statement));
    }
    return rows;
}

std::vector<Json> rowsOfSale(SQLite::Database& db, const char* table, const std::string& saleId) {
    SQLite::Statement query(db, std::string("SELECT * FROM ") + table +
                                    " WHERE sale_id = ? ORDER BY rowid");
    query.bind(1, saleId);
    return readRows(query);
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

SaleItem receiptItem(const Json& row) {
    using namespace mapread;
    SaleItem item;
    item.id = textOr(row, "id", {});
    item.saleId = textOr(row, "sale_id", {});
    item.productId = textOr(row, "product_id", {});
    item.name = textOr(row, "name", {});
    item.barcode = optionalText(row, "barcode");
    item.mxik = optionalText(row, "mxik");
    item.quantity = realOr(row, "quantity", 0);
    item.unitPrice = realOr(row, "unit_price", 0);
    item.costPrice = realOr(row, "cost_price", 0);
    item.discount = realOr(row, "discount", 0);
    item.vatRate = realOr(row, "vat_rate", 0);
    item.vatAmount = realOr(row, "vat_amount", 0);
    item.lineTotal = realOr(row, "line_total", 0);
    return item;
}

SalePayment receiptPayment(const Json& row) {
    using namespace mapread;
    SalePayment payment;
    payment.id = textOr(row, "id", {});
    payment.saleId = textOr(row, "sale_id", {});
    payment.method = textOr(row, "method", QStringLiteral("cash"));
    payment.amount = realOr(row, "amount", 0);
    payment.tendered = optionalReal(row, "tendered");
    payment.change = realOr(row, "change", 0);
    payment.provider = optionalText(row, "provider");
    return payment;
}

}  // namespace

SaleRepository::SaleRepository(std::shared_ptr<AppDatabase> db, std::shared_ptr<Clock> clock,
                               UuidGenerator newId)
    : db_(std::move(db)), clock_(std::move(clock)), newId_(std::move(newId)) {}

QCoro::Task<void> SaleRepository::commitSale(Sale sale) {
    // Everything the transaction writes is prepared here, so the worker only binds and steps.
    const Json row = sale.toRow();
    std::vector<Json> items;
    items.reserve(sale.items.size());
    std::vector<StockChange> stock;
    stock.reserve(sale.items.size());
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

    const qint64 sequence = co_await db_->nextSequence();
    const OutboxEvent event{newId_().toStdString(), sequence, sale.id.toStdString(), payload,
                            clock_->utcIsoNow().toStdString()};

    auto job = [row, items, payments, stock, event](SQLite::Database& db) {
        SQLite::Transaction transaction(db);
        insertOrReplace(db, "sales", std::vector<Json>(1, row));
        insertOrReplace(db, "sale_items", items);
        insertOrReplace(db, "payments", payments);
        SQLite::Statement update(db, "UPDATE products SET stock = stock + ? WHERE id = ?");
        for (const auto& change : stock) {
            update.bind(1, change.delta);
            update.bind(2, change.productId);
            update.exec();
            update.reset();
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
    };
    co_await db_->run(std::move(job));
}

QCoro::Task<Sale> SaleRepository::refund(QString branchId, std::optional<QString> cashierCode,
                                         QString cashierId, Json refundedSale,
                                         std::vector<RefundLine> lines,
                                         std::optional<QString> shiftId, QString terminalId) {
    using namespace mapread;
    const QString refundedId = requiredText(refundedSale, "id");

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
        if (!std::isfinite(line.quantity)) {
            throw FormatError("A refund quantity must be a finite number");
        }
        if (line.quantity <= 0) {
            continue;
        }
        const Json& stored = line.item;
        // A line of another sale would hand back goods that this sale never sold.
        const auto owner = optionalText(stored, "sale_id");
        if (owner && *owner != refundedId) {
            throw FormatError("A refunded line belongs to another sale");
        }
        const double storedQuantity = realOr(stored, "quantity", 0);
        const double ratio = storedQuantity == 0 ? 0 : line.quantity / storedQuantity;

        SaleItem item;
        item.id = newId_();
        item.saleId = sale.id;
        item.productId = requiredText(stored, "product_id");
        item.name = requiredText(stored, "name");
        item.barcode = optionalText(stored, "barcode");
        item.mxik = optionalText(stored, "mxik");
        item.quantity = line.quantity;
        item.unitPrice = realOr(stored, "unit_price", 0);
        item.costPrice = realOr(stored, "cost_price", 0);
        item.vatRate = realOr(stored, "vat_rate", 0);
        item.lineTotal = realOr(stored, "line_total", 0) * ratio;
        item.discount = realOr(stored, "discount", 0) * ratio;
        item.vatAmount = realOr(stored, "vat_amount", 0) * ratio;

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
    payout.amount = sale.total;
    sale.payments.push_back(std::move(payout));
    sale.soldAt = clock_->utcIsoNow();

    co_await commitSale(sale);
    co_return sale;
}

QCoro::Task<std::vector<Json>> SaleRepository::refundsOf(QString saleId) {
    auto job = [id = saleId.toStdString()](SQLite::Database& db) {
        SQLite::Statement query(db,
                                "SELECT * FROM sales WHERE refund_of = ? ORDER BY sold_at DESC");
        query.bind(1, id);
        return readRows(query);
    };
    return db_->run(std::move(job));
}

QCoro::Task<std::map<QString, double>> SaleRepository::refundedQtyByProduct(QString saleId) {
    auto job = [id = saleId.toStdString()](SQLite::Database& db) {
        SQLite::Statement query(
            db,
            "SELECT si.product_id AS pid, SUM(si.quantity) AS q FROM sale_items si "
            "JOIN sales s ON si.sale_id = s.id "
            "WHERE s.refund_of = ? AND s.type = 'refund' GROUP BY si.product_id");
        query.bind(1, id);
        std::map<QString, double> returned;
        while (query.executeStep()) {
            returned[QString::fromStdString(query.getColumn(0).getString())] =
                query.getColumn(1).getDouble();
        }
        return returned;
    };
    return db_->run(std::move(job));
}

QCoro::Task<std::vector<Json>> SaleRepository::saleItems(QString saleId) {
    auto job = [id = saleId.toStdString()](SQLite::Database& db) {
        return rowsOfSale(db, "sale_items", id);
    };
    return db_->run(std::move(job));
}

QCoro::Task<std::vector<Json>> SaleRepository::salePayments(QString saleId) {
    auto job = [id = saleId.toStdString()](SQLite::Database& db) {
        return rowsOfSale(db, "payments", id);
    };
    return db_->run(std::move(job));
}

QCoro::Task<Sale> SaleRepository::receiptSale(Json saleRow) {
    using namespace mapread;
    Sale sale;
    sale.id = textOr(saleRow, "id", {});
    sale.branchId = textOr(saleRow, "branch_id", {});
    sale.terminalId = textOr(saleRow, "terminal_id", {});
    sale.cashierId = textOr(saleRow, "cashier_id", {});
    sale.cashierCode = optionalText(saleRow, "cashier_code");
    sale.total = realOr(saleRow, "total", 0);
    sale.subtotal = realOr(saleRow, "subtotal", 0);
    sale.discountTotal = realOr(saleRow, "discount_total", 0);
    sale.vatTotal = realOr(saleRow, "vat_total", 0);
    sale.soldAt = optionalText(saleRow, "sold_at").value_or(clock_->utcIsoNow());
    sale.receiptNumber = optionalText(saleRow, "receipt_number");
    sale.type = textOr(saleRow, "type", QString::fromLatin1(Sale::typeSale));

    auto job = [id = sale.id.toStdString()](SQLite::Database& db) {
        return std::make_pair(rowsOfSale(db, "sale_items", id), rowsOfSale(db, "payments", id));
    };
    const auto rows = co_await db_->run(std::move(job));
    for (const auto& row : rows.first) {
        sale.items.push_back(receiptItem(row));
    }
    for (const auto& row : rows.second) {
        sale.payments.push_back(receiptPayment(row));
    }
    co_return sale;
}

QCoro::Task<std::vector<Json>> SaleRepository::recentSales(std::optional<QString> branchId,
                                                           std::optional<QString> cashierId) {
    std::string where;
    std::vector<std::string> arguments;
    if (cashierId) {
        where = "cashier_id = ?";
        arguments.push_back(cashierId->toStdString());
    }
    if (branchId) {
        where += where.empty() ? "branch_id = ?" : " AND branch_id = ?";
        arguments.push_back(branchId->toStdString());
    }
    auto job = [where, arguments](SQLite::Database& db) {
        SQLite::Statement query(db, "SELECT * FROM sales" +
                                        (where.empty() ? std::string() : " WHERE " + where) +
                                        " ORDER BY sold_at DESC LIMIT " +
                                        std::to_string(recentLimit));
        int index = 1;
        for (const auto& argument : arguments) {
            query.bind(index++, argument);
        }
        return readRows(query);
    };
    return db_->run(std::move(job));
}

QCoro::Task<std::vector<Json>> SaleRepository::syncIssues() {
    auto job = [](SQLite::Database& db) {
        SQLite::Statement query(db,
                                "SELECT entity_type, status, attempts, last_error, created_at "
                                "FROM sync_queue WHERE status != 'acked' "
                                "ORDER BY sequence DESC LIMIT " +
                                    std::to_string(issueLimit));
        return readRows(query);
    };
    return db_->run(std::move(job));
}

}  // namespace savdix
