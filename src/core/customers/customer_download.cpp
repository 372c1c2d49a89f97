/*
 * Downloads the server's customer list and stores it, correcting each debt for local events the
 * server has not yet acknowledged. `downloadCustomers` fetches the list, stamps the local time and
 * hands the answer to the database worker. There `readCustomerList` turns entries into customers
 * and counts id-less ones as skipped. `storeDownloadedCustomers` then works in one transaction: it
 * replays pending or failed credit sales and repayments onto each server balance before replacing
 * the rows.
 */
#include "core/customers/customer_download.h"

#include "core/auth/json_text.h"
#include "core/common/bounded_json.h"
#include "core/common/clock.h"
#include "core/common/errors.h"
#include "core/db/app_database.h"
#include "core/net/http_client.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <algorithm>
#include <unordered_map>

namespace savdix {

namespace {

using json = nlohmann::ordered_json;

// One unacknowledged event's effect on a customer's debt.
struct DebtEffect {
    double add = 0;       // a sale's credit part
    double subtract = 0;  // a repayment
};

// Anything that is not a string counts as absent, so a numeric customer_id moves no debt.
std::optional<std::string> textOf(const json& payload, const char* key) {
    const json& value = jsonMember(payload, key);
    if (!value.is_string()) {
        return std::nullopt;
    }
    return value.get<std::string>();
}

// Non-numbers count as 0.
double numberOf(const json& value) { return value.is_number() ? value.get<double>() : 0; }

// The customer a stored event moves the debt of, with how it moves it. Events of other kinds,
// and refunds (paid out in cash), move none.
std::optional<std::pair<std::string, DebtEffect>> effectOf(const std::string& entityType,
                                                           const json& payload) {
    const auto customer = textOf(payload, "customer_id");
    if (!customer) {
        return std::nullopt;
    }
    DebtEffect effect;
    if (entityType == "sale") {
        // A sale without "type" counts as a sale; any other type moves no debt.
        if (textOf(payload, "type").value_or("sale") != "sale") {
            return std::nullopt;
        }
        const json& payments = jsonMember(payload, "payments");
        if (!payments.is_array()) {
            return std::nullopt;
        }
        for (const json& payment : payments) {
            // Only credit parts count: a sale paid 30 in cash and 70 on credit adds 70. A payment
            // without a method never matches.
            if (textOf(payment, "method") == "credit") {
                effect.add += numberOf(jsonMember(payment, "amount"));
            }
        }
        // A sale with no credit part moves no debt and is left out.
        if (effect.add == 0) {
            return std::nullopt;
        }
    } else if (entityType == "customer_payment") {
        // A repayment with a non-numeric amount subtracts 0.
        effect.subtract = numberOf(jsonMember(payload, "amount"));
    } else {
        return std::nullopt;
    }
    return std::make_pair(*customer, effect);
}

// Every unacknowledged effect per customer, in outbox order. A payload that cannot be read is
// left out here; the sync engine sets such a row aside on its own.
std::unordered_map<std::string, std::vector<DebtEffect>> unsentEffects(SQLite::Database& db) {
    std::unordered_map<std::string, std::vector<DebtEffect>> effects;
    // Ordered by sequence because `applyEffects` clamps at 0 after each step, so the order changes
    // the result.
    SQLite::Statement select(db,
                             "SELECT entity_type, payload FROM sync_queue "
                             "WHERE status IN ('pending', 'failed') "
                             "AND entity_type IN ('sale', 'customer_payment') ORDER BY sequence");
    while (select.executeStep()) {
        json payload;
        try {
            payload = parseBoundedJson(select.getColumn(1).getString(), "a stored event");
        } catch (const FormatError&) {
            // An unreadable payload is skipped instead of failing the whole download.
            continue;
        }
        if (auto found = effectOf(select.getColumn(0).getString(), payload)) {
            effects[found->first].push_back(found->second);
        }
    }
    return effects;
}

// Debt 50, then a repayment of 80 and a credit sale of 30, ends at 30 (50-80 clamps to 0, then
// +30). In the reverse order it ends at 0.
double applyEffects(double debt, const std::vector<DebtEffect>& effects) {
    for (const DebtEffect& effect : effects) {
        // The same arithmetic as the till's own writes: a repayment never goes below 0.
        debt = std::max(debt + effect.add - effect.subtract, 0.0);
    }
    return debt;
}

// An absent value binds SQL NULL.
void bindOptional(SQLite::Statement& statement, int index, const std::optional<QString>& text) {
    if (text) {
        statement.bind(index, text->toStdString());
    } else {
        statement.bind(index);
    }
}

// Both parsing and storing run on the database worker, and the answer is moved in.
QCoro::Task<CustomerDownload> storeOn(AppDatabase& db, json answer, std::string updatedAt) {
    return db.run([answer = std::move(answer),
                   updatedAt = std::move(updatedAt)](SQLite::Database& connection) {
        const CustomerList list = readCustomerList(answer);
        CustomerDownload result;
        result.skipped = list.skipped;
        // An empty list writes nothing, not even an empty transaction.
        if (!list.customers.empty()) {
            result.stored = storeDownloadedCustomers(connection, list.customers, updatedAt);
        }
        return result;
    });
}

}  // namespace

CustomerList readCustomerList(const json& answer) {
    // A non-object answer throws, while a null "data" yields an empty list.
    if (!answer.is_object()) {
        throw FormatError("the customers answer is not an object");
    }
    const json& data = jsonMember(answer, "data");
    CustomerList list;
    if (data.is_null()) {
        return list;
    }
    if (!data.is_array()) {
        throw FormatError("the customers answer's \"data\" is not a list");
    }
    list.customers.reserve(data.size());
    for (const json& entry : data) {
        // Only objects whose id is null are skipped; every other entry goes to
        // `Customer::fromApi`.
        if (entry.is_object() && jsonMember(entry, "id").is_null()) {
            ++list.skipped;
            continue;
        }
        list.customers.push_back(Customer::fromApi(entry));
    }
    return list;
}

int storeDownloadedCustomers(SQLite::Database& db, const std::vector<Customer>& customers,
                             const std::string& updatedAt) {
    // Reading the unsent effects and replacing the rows happen atomically; if anything throws, the
    // uncommitted transaction rolls back when destroyed.
    SQLite::Transaction transaction(db);
    const auto effects = unsentEffects(db);
    // A row whose key conflicts is replaced whole, including its stored debt.
    SQLite::Statement insert(db,
                             "INSERT OR REPLACE INTO customers (id, name, phone, card_code, "
                             "branch_id, debt_balance, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?)");
    for (const Customer& customer : customers) {
        const std::string id = customer.id.toStdString();
        const auto unsent = effects.find(id);
        insert.bind(1, id);
        insert.bind(2, customer.name.toStdString());
        bindOptional(insert, 3, customer.phone);
        bindOptional(insert, 4, customer.cardCode);
        bindOptional(insert, 5, customer.branchId);
        // A customer with no unsent effects keeps the server's balance unchanged.
        insert.bind(6, unsent == effects.end() ? customer.debtBalance
                                               : applyEffects(customer.debtBalance, unsent->second));
        insert.bind(7, updatedAt);
        insert.exec();
        // The reset lets the same prepared statement be bound again for the next customer.
        insert.reset();
    }
    transaction.commit();
    // The count is every customer passed in, since each was written or the whole call threw.
    return static_cast<int>(customers.size());
}

QCoro::Task<CustomerDownload> downloadCustomers(HttpClient& http, AppDatabase& db, Clock& clock) {
    json answer = co_await http.get(QStringLiteral("/customers"));
    // The stamp is local time without a zone, taken once the answer has arrived and before
    // storing.
    co_return co_await storeOn(db, std::move(answer), clock.localIsoNow().toStdString());
}

}  // namespace savdix
