/*
 * Reads and writes the till's customers through the AppDatabase worker. A new customer or a
 * repayment first takes a number from nextSequence, in its own transaction. It then runs one
 * transaction that changes the customers row and inserts the matching sync_queue event, so both
 * are committed or neither is. Reads build their SQL from the shared column list and decode each
 * row with rowToJson and Customer::fromRow. pull hands the whole download to downloadCustomers and
 * turns any failure into an empty result, while bumpLocalDebt changes only the debt and queues no
 * event.
 */
#include "core/customers/customer_repository.h"

#include "core/auth/json_text.h"
#include "core/common/clock.h"
#include "core/common/errors.h"
#include "core/customers/customer_download.h"
#include "core/db/app_database.h"
#include "core/db/row_json.h"
#include "core/net/api_client.h"

#include <QUuid>

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <string>

namespace savdix {

namespace {

using json = nlohmann::ordered_json;

// Shared by every SELECT here; rowToJson keys each row by these column names, which is what
// Customer::fromRow receives.
constexpr const char* columns = "id, name, phone, card_code, debt_balance, branch_id";

// A random UUID without braces, used for row ids, repayment ids and event uids alike.
std::string newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(); }

// Absent text becomes JSON null, which bindOptional binds as SQL NULL and the payload carries as
// null.
json textOrNull(const std::optional<QString>& text) {
    return text ? json(text->toStdString()) : json(nullptr);
}

// A JSON null binds SQL NULL; any other value must hold a string, since get<std::string> throws
// for other types.
void bindOptional(SQLite::Statement& statement, int index, const json& value) {
    if (value.is_null()) {
        statement.bind(index);
    } else {
        statement.bind(index, value.get<std::string>());
    }
}

// Steps the query to its end; a query with no rows gives an empty vector.
std::vector<Customer> readAll(SQLite::Statement& query) {
    std::vector<Customer> customers;
    while (query.executeStep()) {
        customers.push_back(Customer::fromRow(rowToJson(query)));
    }
    return customers;
}

// One outbox event of a customer change, ready to insert.
struct Event {
    std::string uid;
    // The number handed out by nextSequence before the writing transaction starts.
    qint64 sequence = 0;
    std::string entityType;
    std::string entityId;
    std::string payload;
    std::string createdAt;
};

void insertEvent(SQLite::Database& db, const Event& event) {
    // Every event is inserted as a 'create' operation, 'pending', with 0 attempts, whatever its
    // entity type.
    SQLite::Statement insert(
        db,
        "INSERT INTO sync_queue (event_uid, sequence, entity_type, entity_id, operation, "
        "payload, status, attempts, created_at) VALUES (?, ?, ?, ?, 'create', ?, 'pending', 0, ?)");
    insert.bind(1, event.uid);
    insert.bind(2, static_cast<int64_t>(event.sequence));
    insert.bind(3, event.entityType);
    insert.bind(4, event.entityId);
    insert.bind(5, event.payload);
    insert.bind(6, event.createdAt);
    insert.exec();
}

// A new customer's row and its event, moved whole into the worker job.
struct NewCustomer {
    json row;  // id, name, phone, branch_id, updated_at
    Event event;
};

// The row is written with no card code and a debt of 0. If either statement throws, the
// Transaction is destroyed uncommitted, and neither the row nor the event is kept.
QCoro::Task<void> writeNewCustomer(AppDatabase& db, NewCustomer change) {
    return db.run([change = std::move(change)](SQLite::Database& connection) {
        SQLite::Transaction transaction(connection);
        SQLite::Statement insert(connection,
                                 "INSERT OR REPLACE INTO customers (id, name, phone, card_code, "
                                 "branch_id, debt_balance, updated_at) "
                                 "VALUES (?, ?, ?, NULL, ?, 0, ?)");
        insert.bind(1, change.row["id"].get<std::string>());
        insert.bind(2, change.row["name"].get<std::string>());
        bindOptional(insert, 3, change.row["phone"]);
        bindOptional(insert, 4, change.row["branch_id"]);
        insert.bind(5, change.row["updated_at"].get<std::string>());
        insert.exec();
        insertEvent(connection, change.event);
        // Without this commit the Transaction's destructor rolls both writes back.
        transaction.commit();
    });
}

struct Repayment {
    std::string customerId;
    double amount = 0;
    Event event;
};

// MAX(..., 0) keeps the debt at or above 0: a debt of 30 and a repayment of 50 leave 0, not -20.
// updated_at takes the event's own timestamp. An id with no row updates nothing, but the event is
// still inserted and committed.
QCoro::Task<void> writeRepayment(AppDatabase& db, Repayment change) {
    return db.run([change = std::move(change)](SQLite::Database& connection) {
        SQLite::Transaction transaction(connection);
        SQLite::Statement update(connection,
                                 "UPDATE customers SET debt_balance = MAX(debt_balance - ?, 0), "
                                 "updated_at = ? WHERE id = ?");
        update.bind(1, change.amount);
        update.bind(2, change.event.createdAt);
        update.bind(3, change.customerId);
        update.exec();
        insertEvent(connection, change.event);
        transaction.commit();
    });
}

}  // namespace

// A null clock is replaced by a SystemClock, so clock_ is never null afterwards.
CustomerRepository::CustomerRepository(std::shared_ptr<ApiClient> api,
                                       std::shared_ptr<AppDatabase> db,
                                       std::shared_ptr<Clock> clock)
    : api_(std::move(api)),
      db_(std::move(db)),
      clock_(clock ? std::move(clock) : std::make_shared<SystemClock>()) {}

// The WHERE clause holds only the filters given, and the binds follow the same order: branch, then
// the pattern three times, then the limit. With a branch and the query "ab" the SQL ends "WHERE
// branch_id = ? AND (name LIKE ? OR phone LIKE ? OR card_code LIKE ?) ORDER BY name LIMIT ?". The
// branch binds at 1, "%ab%" at 2 to 4, and the limit at 5.
QCoro::Task<std::vector<Customer>> CustomerRepository::search(QString query,
                                                              std::optional<QString> branchId,
                                                              int limit) {
    const std::optional<std::string> branch =
        branchId ? std::optional<std::string>(branchId->toStdString()) : std::nullopt;
    // Only the blank test trims. The pattern keeps the query as typed, so " ab" searches for "%
    // ab%".
    const std::optional<std::string> pattern =
        query.trimmed().isEmpty() ? std::nullopt
                                  : std::optional<std::string>(QString(u'%' + query + u'%').toStdString());
    auto job = [branch, pattern, limit](SQLite::Database& db) {
        std::string sql = std::string("SELECT ") + columns + " FROM customers";
        std::vector<std::string> conditions;
        if (branch) {
            conditions.emplace_back("branch_id = ?");
        }
        if (pattern) {
            conditions.emplace_back("(name LIKE ? OR phone LIKE ? OR card_code LIKE ?)");
        }
        for (std::size_t i = 0; i < conditions.size(); ++i) {
            sql += (i == 0 ? " WHERE " : " AND ") + conditions[i];
        }
        sql += " ORDER BY name LIMIT ?";
        SQLite::Statement statement(db, sql);
        int index = 1;
        if (branch) {
            statement.bind(index++, *branch);
        }
        if (pattern) {
            for (int i = 0; i < 3; ++i) {
                statement.bind(index++, *pattern);
            }
        }
        // index is now one past the last filter bind, so the limit always takes the final
        // placeholder.
        statement.bind(index, limit);
        return readAll(statement);
    };
    co_return co_await db_->run(job);
}

// The returned customer is built from the arguments, not read back; card code and debt are not set
// here.
QCoro::Task<Customer> CustomerRepository::add(std::optional<QString> branchId, QString name,
                                              std::optional<QString> phone) {
    const std::string id = newId();
    const std::string now = clock_->utcIsoNow().toStdString();
    // Taken before the write, as sales do: the counter has its own transaction.
    const qint64 sequence = co_await db_->nextSequence();

    // The payload leaves out updated_at, which only the local row carries.
    json payload = json::object();
    payload["id"] = id;
    payload["name"] = name.toStdString();
    payload["phone"] = textOrNull(phone);
    payload["branch_id"] = textOrNull(branchId);

    NewCustomer change;
    change.row = json{{"id", id},
                      {"name", name.toStdString()},
                      {"phone", textOrNull(phone)},
                      {"branch_id", textOrNull(branchId)},
                      {"updated_at", now}};
    // The event uid is a second UUID, separate from the customer id that the event names as its
    // entity.
    change.event = Event{newId(), sequence, "customer", id, payload.dump(), now};
    co_await writeNewCustomer(*db_, std::move(change));

    Customer customer;
    customer.id = QString::fromStdString(id);
    customer.name = name;
    customer.phone = phone;
    customer.branchId = branchId;
    co_return customer;
}

// Every exception, a failed request included, becomes nullopt. downloadCustomers writes nothing
// when it fails, so the local rows stay as they were.
QCoro::Task<std::optional<CustomerDownload>> CustomerRepository::pull() {
    try {
        co_return co_await downloadCustomers(api_->httpClient(), *db_, *clock_);
    } catch (...) {
        // The list on the till stays as it was; the screen shows it either way.
        co_return std::nullopt;
    }
}

// debt_balance > 0 leaves out customers whose debt is exactly 0.
QCoro::Task<std::vector<Customer>> CustomerRepository::withDebt(std::optional<QString> branchId) {
    const std::optional<std::string> branch =
        branchId ? std::optional<std::string>(branchId->toStdString()) : std::nullopt;
    auto job = [branch](SQLite::Database& db) {
        std::string sql = std::string("SELECT ") + columns + " FROM customers WHERE debt_balance > 0";
        if (branch) {
            sql += " AND branch_id = ?";
        }
        sql += " ORDER BY debt_balance DESC";
        SQLite::Statement statement(db, sql);
        if (branch) {
            statement.bind(1, *branch);
        }
        return readAll(statement);
    };
    co_return co_await db_->run(job);
}

// A single step on a LIMIT 1 query: nullopt when no row has that id.
QCoro::Task<std::optional<Customer>> CustomerRepository::byId(QString id) {
    const std::string key = id.toStdString();
    auto job = [key](SQLite::Database& db) -> std::optional<Customer> {
        SQLite::Statement statement(
            db, std::string("SELECT ") + columns + " FROM customers WHERE id = ? LIMIT 1");
        statement.bind(1, key);
        if (!statement.executeStep()) {
            return std::nullopt;
        }
        return Customer::fromRow(rowToJson(statement));
    };
    co_return co_await db_->run(job);
}

// The debt change and the customer_payment event are committed together. The row is then read back
// in a separate job, so the result shows the clamped debt. The event's entity id is the
// repayment's own id, and the customer is named only in the payload.
QCoro::Task<Customer> CustomerRepository::repay(std::optional<QString> branchId,
                                                QString customerId, QString method,
                                                double amount) {
    const std::string repaymentId = newId();
    const std::string now = clock_->utcIsoNow().toStdString();
    const qint64 sequence = co_await db_->nextSequence();

    json payload = json::object();
    payload["id"] = repaymentId;
    payload["customer_id"] = customerId.toStdString();
    payload["amount"] = amount;
    payload["method"] = method.toStdString();
    payload["branch_id"] = textOrNull(branchId);
    payload["paid_at"] = now;

    Repayment change;
    change.customerId = customerId.toStdString();
    change.amount = amount;
    change.event = Event{newId(), sequence, "customer_payment", repaymentId, payload.dump(), now};
    co_await writeRepayment(*db_, std::move(change));

    // A customer missing from the till is found only here, after the repayment event has been
    // committed.
    std::optional<Customer> stored = co_await byId(customerId);
    if (!stored) {
        throw DbError("customer " + customerId.toStdString() + " is not on this till");
    }
    co_return *stored;
}

// Adds the amount with no clamp and queues no event. Its timestamp comes from localIsoNow, while
// add and repay use utcIsoNow.
QCoro::Task<void> CustomerRepository::bumpLocalDebt(QString customerId, double amount) {
    const std::string id = customerId.toStdString();
    const std::string now = clock_->localIsoNow().toStdString();
    auto job = [id, amount, now](SQLite::Database& db) {
        SQLite::Statement update(db,
                                 "UPDATE customers SET debt_balance = debt_balance + ?, "
                                 "updated_at = ? WHERE id = ?");
        update.bind(1, amount);
        update.bind(2, now);
        update.bind(3, id);
        update.exec();
    };
    co_await db_->run(job);
}

}  // namespace savdix
