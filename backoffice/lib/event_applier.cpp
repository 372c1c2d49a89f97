/*
 * Applies one till event to the database for the signed-in user's tenant. apply picks a sale,
 * customer or customer-payment handler by entity type. It turns ApiError and json::exception from
 * payload parsing into EventRejected, so callers handle a single rejection type. Events may arrive
 * out of order. A credit sale or repayment naming an unknown customer creates a nameless
 * placeholder, and a refund of an unknown sale is recorded without quantity checks. No transaction
 * is opened here. Every statement runs on the connection given to the constructor and is scoped to
 * user_.tenantId.
 */
#include "event_applier.h"

#include "api_error.h"
#include "json_input.h"
#include "sql_values.h"

#include <SQLiteCpp/Statement.h>

#include <cmath>
#include <map>
#include <set>

namespace savdix::backoffice {

using nlohmann::json;

namespace {

// Payments may differ from the total by rounding of the till's floating-point sums only.
constexpr double kMoneyTolerance = 1.0;

// "credit" is the one method that raises a customer's debt in applySale.
const std::set<std::string> kPaymentMethods = {"cash", "card", "mobile", "credit"};

}  // namespace

// now_ is the single receive time written to every updated_at, received_at and fallback time stamp
// of this event.
EventApplier::EventApplier(SQLite::Database& db, const UserRecord& user, std::string now)
    : db_(db), user_(user), now_(std::move(now)) {}

// Unknown entity types are rejected with the same exception as malformed payloads.
void EventApplier::apply(const std::string& entityType, const json& payload) {
    try {
        if (entityType == "sale") {
            applySale(payload);
        } else if (entityType == "customer") {
            applyCustomer(payload);
        } else if (entityType == "customer_payment") {
            applyCustomerPayment(payload);
        } else {
            throw EventRejected("unknown entity_type \"" + entityType + "\"");
        }
    } catch (const ApiError& error) {
        throw EventRejected(std::string("malformed payload: ") + error.what());
    } catch (const json::exception& error) {
        throw EventRejected(std::string("malformed payload: ") + error.what());
    }
}

// A customer id owned by another tenant is rejected. A missing one is created as a placeholder
// with an empty name and zero debt.
void EventApplier::requireCustomer(const std::string& id) {
    SQLite::Statement owner(db_, "SELECT tenant_id FROM customers WHERE id = ?");
    owner.bind(1, id);
    if (owner.executeStep()) {
        if (owner.getColumn(0).getString() != user_.tenantId) {
            throw EventRejected("unknown customer " + id);
        }
        return;
    }
    // Events arrive out of sequence (the till's customer event may still be backing off): the
    // customer is recorded without a name until its own event fills it in, so the debt moved by
    // this event is not lost. Its "customer" event never touches the debt.
    SQLite::Statement placeholder(
        db_,
        "INSERT INTO customers (id, tenant_id, name, debt_balance, created_at, updated_at) "
        "VALUES (?, ?, '', 0, ?, ?)");
    placeholder.bind(1, id);
    placeholder.bind(2, user_.tenantId);
    placeholder.bind(3, now_);
    placeholder.bind(4, now_);
    placeholder.exec();
}

// Checks the whole sale, then inserts the sale, its lines with stock moves, its payments, and
// finally any credit debt.
void EventApplier::applySale(const json& p) {
    const std::string id = requireString(p, "id");
    const std::string type = requireString(p, "type");
    if (type != "sale" && type != "refund") {
        throw EventRejected("sale type must be \"sale\" or \"refund\"");
    }
    const auto shiftId = optionalString(p, "shift_id");
    const auto customerId = optionalString(p, "customer_id");
    const auto refundOf = optionalString(p, "refund_of");
    const double total = requireNumber(p, "total");
    const json& items = requireArray(p, "items");
    const json& payments = requireArray(p, "payments");
    if (total < 0) {
        throw EventRejected("total must not be negative");
    }

    // A sale id that is already stored is rejected outright, even within the same tenant, so a
    // resent sale never doubles stock or debt.
    SQLite::Statement existing(db_, "SELECT 1 FROM sales WHERE id = ?");
    existing.bind(1, id);
    if (existing.executeStep()) {
        throw EventRejected("sale " + id + " is already recorded under another event");
    }
    if (shiftId) {
        SQLite::Statement shift(db_, "SELECT 1 FROM shifts WHERE id = ? AND tenant_id = ?");
        shift.bind(1, *shiftId);
        shift.bind(2, user_.tenantId);
        if (!shift.executeStep()) {
            throw EventRejected("unknown shift " + *shiftId);
        }
    }

    // paid sums every method, and credit only the credit part. For example, total 100000 paid as
    // 60000 cash plus 40000 credit passes the sum check and adds 40000 to the customer's debt.
    double paid = 0;
    double credit = 0;
    for (const json& payment : payments) {
        if (!payment.is_object()) {
            throw EventRejected("every payment must be an object");
        }
        requireString(payment, "id");
        const std::string method = requireString(payment, "method");
        if (!kPaymentMethods.contains(method)) {
            throw EventRejected("unknown payment method \"" + method + "\"");
        }
        const double amount = requireNumber(payment, "amount");
        if (amount < 0) {
            throw EventRejected("payment amounts must not be negative");
        }
        paid += amount;
        if (method == "credit") {
            credit += amount;
        }
    }
    // With a tolerance of 1.0, payments of 99999.5 against a total of 100000 pass, but 99998
    // fails.
    if (std::fabs(paid - total) > kMoneyTolerance) {
        throw EventRejected("payments do not add up to the total");
    }
    if (credit > 0) {
        if (type == "refund") {
            throw EventRejected("a refund is paid out in cash, not on credit");
        }
        if (!customerId || customerId->empty()) {
            throw EventRejected("a credit sale needs a customer");
        }
        requireCustomer(*customerId);
    }
    for (const json& item : items) {
        if (!item.is_object()) {
            throw EventRejected("every line must be an object");
        }
        requireString(item, "id");
        requireString(item, "product_id");
        requireString(item, "name");
        if (requireNumber(item, "quantity") <= 0) {
            throw EventRejected("line quantities must be above zero");
        }
        requireNumber(item, "unit_price");
        requireNumber(item, "line_total");
    }
    // Refund quantities are checked before this refund's own lines are inserted, so they are not
    // counted as already returned.
    if (type == "refund") {
        if (!refundOf) {
            throw EventRejected("a refund needs refund_of");
        }
        checkRefundQuantities(*refundOf, items);
    }

    SQLite::Statement sale(db_,
                           "INSERT INTO sales (id, tenant_id, branch_id, terminal_id, shift_id, "
                           "cashier_id, customer_id, type, refund_of, subtotal, discount_total, "
                           "vat_total, total, sold_at, received_at) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    sale.bind(1, id);
    sale.bind(2, user_.tenantId);
    // Absent optional fields are bound as NULL through bindText. subtotal defaults to total, and
    // sold_at to the receive time.
    bindText(sale, 3, optionalString(p, "branch_id"));
    bindText(sale, 4, optionalString(p, "terminal_id"));
    bindText(sale, 5, shiftId);
    bindText(sale, 6, optionalString(p, "cashier_id"));
    bindText(sale, 7, customerId);
    sale.bind(8, type);
    bindText(sale, 9, refundOf);
    sale.bind(10, optionalNumber(p, "subtotal").value_or(total));
    sale.bind(11, optionalNumber(p, "discount_total").value_or(0));
    sale.bind(12, optionalNumber(p, "vat_total").value_or(0));
    sale.bind(13, total);
    sale.bind(14, optionalString(p, "sold_at").value_or(now_));
    sale.bind(15, now_);
    sale.exec();

    SQLite::Statement line(
        db_,
        "INSERT INTO sale_items (id, sale_id, product_id, name, barcode, quantity, "
        "unit_price, discount, vat_amount, line_total) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // Only tracked products of this company move; a product deleted since the sale is skipped.
    SQLite::Statement stock(db_,
                            "UPDATE products SET stock = stock + ?, updated_at = ? "
                            "WHERE id = ? AND tenant_id = ? AND track_stock = 1");
    // A sale lowers stock by each line's quantity and a refund raises it. For example, selling 2.5
    // kg lowers stock by 2.5.
    const double direction = type == "refund" ? 1.0 : -1.0;
    for (const json& item : items) {
        line.reset();
        line.bind(1, item["id"].get<std::string>());
        line.bind(2, id);
        line.bind(3, item["product_id"].get<std::string>());
        line.bind(4, item["name"].get<std::string>());
        bindText(line, 5, optionalString(item, "barcode"));
        line.bind(6, item["quantity"].get<double>());
        line.bind(7, item["unit_price"].get<double>());
        line.bind(8, optionalNumber(item, "discount").value_or(0));
        line.bind(9, optionalNumber(item, "vat_amount").value_or(0));
        line.bind(10, item["line_total"].get<double>());
        line.exec();

        stock.reset();
        stock.bind(1, direction * item["quantity"].get<double>());
        stock.bind(2, now_);
        stock.bind(3, item["product_id"].get<std::string>());
        stock.bind(4, user_.tenantId);
        stock.exec();
    }

    SQLite::Statement pay(
        db_,
        "INSERT INTO payments (id, sale_id, method, amount, tendered, change, provider) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)");
    for (const json& payment : payments) {
        pay.reset();
        pay.bind(1, payment["id"].get<std::string>());
        pay.bind(2, id);
        pay.bind(3, payment["method"].get<std::string>());
        pay.bind(4, payment["amount"].get<double>());
        bindReal(pay, 5, optionalNumber(payment, "tendered"));
        pay.bind(6, optionalNumber(payment, "change").value_or(0));
        bindText(pay, 7, optionalString(payment, "provider"));
        pay.exec();
    }

    // Only the credit part moves the debt.
    if (credit > 0) {
        SQLite::Statement debt(
            db_,
            "UPDATE customers SET debt_balance = debt_balance + ?, updated_at = ? "
            "WHERE id = ? AND tenant_id = ?");
        debt.bind(1, credit);
        debt.bind(2, now_);
        debt.bind(3, *customerId);
        debt.bind(4, user_.tenantId);
        debt.exec();
    }
}

// Rejects a refund that would return more of a product than the original sale sold, less earlier
// refunds.
void EventApplier::checkRefundQuantities(const std::string& refundOf, const json& items) {
    SQLite::Statement original(db_, "SELECT tenant_id, type FROM sales WHERE id = ?");
    original.bind(1, refundOf);
    if (!original.executeStep()) {
        // The sale's own event has not arrived yet (events arrive out of sequence): the refund
        // is recorded now, and the sale, when it comes, is recorded as sold.
        return;
    }
    // An original from another tenant, or one that is itself a refund, gets the same rejection as
    // an unknown sale.
    if (original.getColumn(0).getString() != user_.tenantId ||
        original.getColumn(1).getString() != "sale") {
        throw EventRejected("refunded sale " + refundOf + " is not known");
    }
    // Per product: what was sold, minus what earlier refunds already returned.
    std::map<std::string, double> returnable;
    SQLite::Statement sold(
        db_,
        "SELECT product_id, SUM(quantity) FROM sale_items WHERE sale_id = ? GROUP BY product_id");
    sold.bind(1, refundOf);
    while (sold.executeStep()) {
        returnable[sold.getColumn(0).getString()] += sold.getColumn(1).getDouble();
    }
    SQLite::Statement returned(db_,
                               "SELECT i.product_id, SUM(i.quantity) FROM sale_items i "
                               "JOIN sales s ON s.id = i.sale_id "
                               "WHERE s.refund_of = ? AND s.type = 'refund' GROUP BY i.product_id");
    returned.bind(1, refundOf);
    while (returned.executeStep()) {
        returnable[returned.getColumn(0).getString()] -= returned.getColumn(1).getDouble();
    }
    std::map<std::string, double> asked;
    for (const json& item : items) {
        asked[item["product_id"].get<std::string>()] += item["quantity"].get<double>();
    }
    // For example, if 5 were sold and 2 already refunded, asking for 3 passes and 3.5 fails. The
    // 1e-9 slack absorbs floating-point sums. A product that is not in the original sale is always
    // rejected.
    for (const auto& [productId, quantity] : asked) {
        const auto it = returnable.find(productId);
        if (it == returnable.end() || quantity > it->second + 1e-9) {
            throw EventRejected("refund of product " + productId + " exceeds what was sold");
        }
    }
}

// Creates or updates a customer's name, phone and branch. This also fills in a placeholder created
// earlier by requireCustomer.
void EventApplier::applyCustomer(const json& p) {
    const std::string id = requireString(p, "id");
    const std::string name = requireString(p, "name");
    if (name.empty() || id.empty()) {
        throw EventRejected("a customer needs an id and a name");
    }
    SQLite::Statement owner(db_, "SELECT tenant_id FROM customers WHERE id = ?");
    owner.bind(1, id);
    // The tenant is checked first because the upsert below matches on id alone and would otherwise
    // overwrite another tenant's customer.
    if (owner.executeStep() && owner.getColumn(0).getString() != user_.tenantId) {
        throw EventRejected("customer id " + id + " is taken");
    }
    // A repeated customer (same id, new event) updates the contact data but never the debt.
    SQLite::Statement upsert(
        db_,
        "INSERT INTO customers (id, tenant_id, name, phone, branch_id, "
        "debt_balance, created_at, updated_at) VALUES (?, ?, ?, ?, ?, 0, ?, ?) "
        "ON CONFLICT(id) DO UPDATE SET name = excluded.name, phone = excluded.phone, "
        "branch_id = excluded.branch_id, updated_at = excluded.updated_at");
    upsert.bind(1, id);
    upsert.bind(2, user_.tenantId);
    upsert.bind(3, name);
    bindText(upsert, 4, optionalString(p, "phone"));
    bindText(upsert, 5, optionalString(p, "branch_id"));
    upsert.bind(6, now_);
    upsert.bind(7, now_);
    upsert.exec();
}

// Records a repayment and lowers the customer's debt, creating a placeholder customer if needed.
void EventApplier::applyCustomerPayment(const json& p) {
    const std::string id = requireString(p, "id");
    const std::string customerId = requireString(p, "customer_id");
    const double amount = requireNumber(p, "amount");
    const std::string method = requireString(p, "method");
    if (amount <= 0) {
        throw EventRejected("a repayment amount must be above zero");
    }
    if (customerId.empty()) {
        throw EventRejected("a repayment needs a customer");
    }
    requireCustomer(customerId);
    SQLite::Statement insert(
        db_,
        "INSERT INTO customer_payments (id, customer_id, amount, method, branch_id, paid_at) "
        "VALUES (?, ?, ?, ?, ?, ?)");
    insert.bind(1, id);
    insert.bind(2, customerId);
    insert.bind(3, amount);
    insert.bind(4, method);
    bindText(insert, 5, optionalString(p, "branch_id"));
    insert.bind(6, optionalString(p, "paid_at").value_or(now_));
    insert.exec();
    // The debt is floored at zero. For example, a balance of 30000 with a repayment of 50000
    // becomes 0.
    SQLite::Statement debt(
        db_,
        "UPDATE customers SET debt_balance = MAX(debt_balance - ?, 0), updated_at = ? "
        "WHERE id = ? AND tenant_id = ?");
    debt.bind(1, amount);
    debt.bind(2, now_);
    debt.bind(3, customerId);
    debt.bind(4, user_.tenantId);
    debt.exec();
}

}  // namespace savdix::backoffice
