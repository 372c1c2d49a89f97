/*
 * Checks a database file left by a simulated crash against the acknowledgements the test recorded,
 * collecting one text per broken rule. A Checker first runs SQLite's own integrity and foreign-key
 * checks and stops there if either fails. Otherwise it loads into memory the sales with their line
 * and payment ids, and the outbox events in rowid order. Each later check compares those against
 * the acks, against each other, or against the products and customers tables, which it queries
 * directly. checkFile opens the file through AppDatabase, runs checkRecords on its connection, and
 * turns any exception into a single violation.
 */
#include "crash/file_checks.h"

#include "core/db/app_database.h"
#include "testkit/await.h"

#include <SQLiteCpp/Statement.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <memory>
#include <set>

namespace savdix::crash {

namespace {

using Json = nlohmann::json;

// One sale assembled from three tables and keyed by sale id in sales_. A row reached only through
// sale_items or payments keeps an empty type, which later checks read as lines or payments stored
// without their sale.
struct StoredRow {
    std::string type;
    std::string refundOf;
    std::string customerId;
    std::set<std::string> items;
    std::set<std::string> payments;
    double credit = 0;  // "credit" payments, summed in storage order
};

// One sync_queue row. events_ keeps these in rowid order, which the sequence and debt checks take
// as commit order.
struct Event {
    std::string uid;
    long long sequence = 0;
    std::string entityType;
    std::string entityId;
    std::string payload;
};

// The tolerance is relative to b but never tighter than 1e-6 absolute. For example,
// near(100.0000001, 100) holds because the bound is 1e-4, and for b = 0 any a within 1e-6 passes.
bool near(double a, double b) { return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(b)); }

// A NULL column reads as an empty string, so a NULL refund_of or customer_id is the same as an
// empty one.
std::string text(const SQLite::Column& column) {
    return column.isNull() ? std::string() : column.getString();
}

class Checker {
public:
    // Holds references only, so db and acks must outlive run().
    Checker(SQLite::Database& db, const std::vector<Ack>& acks) : db_(db), acks_(acks) {}

    // The order matters: readSales and readEvents fill sales_ and events_, which every later check
    // reads. Each check appends to violations_ and never stops the others, so one damage can yield
    // several texts.
    std::vector<std::string> run() {
        checkIntegrity();
        if (!violations_.empty()) {
            return violations_;  // nothing else can be trusted in a damaged file
        }
        readSales();
        readEvents();
        checkCatalog();
        checkAcknowledged();
        checkSalesAgainstEvents();
        checkEventsHaveRows();
        checkSequences();
        checkStock();
        checkDebts();
        return violations_;
    }

private:
    void fail(std::string message) { violations_.push_back(std::move(message)); }

    // integrity_check returns the single row 'ok' on a sound file and one row per problem
    // otherwise. The rows are joined with '; ' and cut to 400 characters. Only the first
    // foreign_key_check row is reported, naming its table.
    void checkIntegrity() {
        SQLite::Statement integrity(db_, "PRAGMA integrity_check");
        std::string answer;
        while (integrity.executeStep()) {
            answer += (answer.empty() ? "" : "; ") + text(integrity.getColumn(0));
        }
        if (answer != "ok") {
            fail("integrity_check: " + answer.substr(0, 400));
        }
        SQLite::Statement keys(db_, "PRAGMA foreign_key_check");
        if (keys.executeStep()) {
            fail("foreign_key_check: a row of " + text(keys.getColumn(0)) + " has no parent");
        }
    }

    // operator[] creates a row for every sale id met in any of the three tables, so orphan lines
    // and payments appear as rows with an empty type. items and payments are sets of ids, so a
    // repeated id counts once.
    void readSales() {
        SQLite::Statement sales(db_, "SELECT id, type, refund_of, customer_id FROM sales");
        while (sales.executeStep()) {
            StoredRow& row = sales_[text(sales.getColumn(0))];
            row.type = text(sales.getColumn(1));
            row.refundOf = text(sales.getColumn(2));
            row.customerId = text(sales.getColumn(3));
        }
        SQLite::Statement items(db_, "SELECT sale_id, id FROM sale_items");
        while (items.executeStep()) {
            sales_[text(items.getColumn(0))].items.insert(text(items.getColumn(1)));
        }
        // Ordering by rowid fixes the order of the floating-point additions, so the credit total
        // comes out the same on every run.
        SQLite::Statement payments(db_, "SELECT sale_id, id, method, amount FROM payments ORDER BY rowid");
        while (payments.executeStep()) {
            StoredRow& row = sales_[text(payments.getColumn(0))];
            row.payments.insert(text(payments.getColumn(1)));
            if (text(payments.getColumn(2)) == "credit") {
                row.credit += payments.getColumn(3).getDouble();
            }
        }
    }

    // Rowid order stands for commit order here; checkSequences and checkDebts depend on it.
    void readEvents() {
        SQLite::Statement events(db_,
                                 "SELECT event_uid, sequence, entity_type, entity_id, payload "
                                 "FROM sync_queue ORDER BY rowid");
        while (events.executeStep()) {
            events_.push_back(Event{text(events.getColumn(0)), events.getColumn(1).getInt64(),
                                    text(events.getColumn(2)), text(events.getColumn(3)),
                                    text(events.getColumn(4))});
        }
    }

    // Prepares a fresh statement on each call and is true when at least one customers row has this
    // id.
    bool hasCustomer(const std::string& id) {
        SQLite::Statement query(db_, "SELECT 1 FROM customers WHERE id = ?");
        query.bind(1, id);
        return query.executeStep();
    }

    // A parse failure is recorded each time this is called, so a broken customer_payment payload
    // can be reported by more than one check.
    std::optional<Json> payloadOf(const Event& event) {
        try {
            return Json::parse(event.payload);
        } catch (const Json::exception& e) {
            fail("event " + event.uid + ": payload is not JSON: " + e.what());
            return std::nullopt;
        }
    }

    // The products table must hold either no rows or exactly as many as crashCatalog(). With a
    // catalog of 3 products, 2 stored rows fail as written in part. 0 rows fail only when a
    // catalog ack exists or sales are stored.
    void checkCatalog() {
        const auto& catalog = crashCatalog();
        const int stored = db_.execAndGet("SELECT count(*) FROM products").getInt();
        const bool acknowledged =
            std::any_of(acks_.begin(), acks_.end(), [](const Ack& ack) { return ack.kind == Ack::Kind::catalog; });
        if (stored != 0 && stored != static_cast<int>(catalog.size())) {
            fail("the catalog is written in part: " + std::to_string(stored) + " products");
        } else if (acknowledged && stored == 0) {
            fail("the acknowledged catalog is missing");
        }
        if (stored == 0 && !sales_.empty()) {
            fail("sales are stored without the catalog they sold from");
        }
    }

    // Sale, refund and customer acks are checked one by one. Repayments are only counted here,
    // keyed by customer id and amount, and then compared with the customer_payment events. More
    // stored than acknowledged passes; fewer fails.
    void checkAcknowledged() {
        std::map<std::pair<std::string, double>, int> repaymentsAcked;
        for (const Ack& ack : acks_) {
            switch (ack.kind) {
            case Ack::Kind::catalog:
                break;
            case Ack::Kind::sale:
            case Ack::Kind::refund: {
                const char* what = ack.kind == Ack::Kind::sale ? "sale" : "refund";
                const auto found = sales_.find(ack.id);
                // A row with an empty type was built only from lines or payments, so it counts as
                // missing too.
                if (found == sales_.end() || found->second.type.empty()) {
                    fail(std::string("acknowledged ") + what + " " + ack.id + " is missing");
                    break;
                }
                const StoredRow& row = found->second;
                // The stored type must equal the ack's kind name, and refund_of must equal
                // ack.refundOf exactly, with NULL counting as empty.
                if (row.type != what || row.refundOf != ack.refundOf) {
                    fail(std::string("acknowledged ") + what + " " + ack.id + " is stored as " +
                         row.type + " of '" + row.refundOf + "'");
                }
                if (static_cast<int>(row.items.size()) != ack.lines ||
                    static_cast<int>(row.payments.size()) != ack.payments) {
                    fail(std::string("acknowledged ") + what + " " + ack.id + " has " +
                         std::to_string(row.items.size()) + " lines and " +
                         std::to_string(row.payments.size()) + " payments instead of " +
                         std::to_string(ack.lines) + " and " + std::to_string(ack.payments));
                }
                break;
            }
            case Ack::Kind::customer:
                if (!hasCustomer(ack.id)) {
                    fail("acknowledged customer " + ack.id + " is missing");
                }
                break;
            case Ack::Kind::repayment:
                // Amounts are compared exactly as double map keys, so an event must hold the very
                // amount that was acknowledged.
                ++repaymentsAcked[{ack.id, ack.amount}];
                break;
            }
        }
        std::map<std::pair<std::string, double>, int> repaymentsStored;
        for (const Event& event : events_) {
            if (event.entityType != "customer_payment") {
                continue;
            }
            if (const auto payload = payloadOf(event)) {
                ++repaymentsStored[{payload->value("customer_id", ""), payload->value("amount", 0.0)}];
            }
        }
        for (const auto& [key, count] : repaymentsAcked) {
            // operator[] gives 0 for a key that no event has.
            const int stored = repaymentsStored[key];
            if (stored < count) {
                fail("acknowledged repayments of " + std::to_string(key.second) + " by " + key.first +
                     ": " + std::to_string(count) + " acknowledged, " + std::to_string(stored) +
                     " stored");
            }
        }
    }

    // Each stored sale or refund needs exactly one 'sale' event, whose payload item and payment
    // ids equal the stored id sets and whose type equals the stored type. An entry without an 'id'
    // field counts as the empty id.
    void checkSalesAgainstEvents() {
        std::map<std::string, std::vector<const Event*>> eventsOfSale;
        for (const Event& event : events_) {
            if (event.entityType == "sale") {
                eventsOfSale[event.entityId].push_back(&event);
            }
        }
        for (const auto& [id, row] : sales_) {
            // Rows with an empty type come from orphan lines or payments; see readSales.
            if (row.type.empty()) {
                fail("lines or payments of sale " + id + " are stored without the sale");
                continue;
            }
            const auto events = eventsOfSale.find(id);
            const std::size_t count = events == eventsOfSale.end() ? 0 : events->second.size();
            // Zero events and duplicate events both fail, and the payload is then not compared.
            if (count != 1) {
                fail(row.type + " " + id + " has " + std::to_string(count) + " outbox events");
                continue;
            }
            const auto payload = payloadOf(*events->second.front());
            if (!payload) {
                continue;
            }
            std::set<std::string> items;
            for (const auto& item : payload->value("items", Json::array())) {
                items.insert(item.value("id", ""));
            }
            std::set<std::string> payments;
            for (const auto& paid : payload->value("payments", Json::array())) {
                payments.insert(paid.value("id", ""));
            }
            if (items != row.items || payments != row.payments) {
                fail(row.type + " " + id + " is stored with " + std::to_string(row.items.size()) +
                     " lines and " + std::to_string(row.payments.size()) +
                     " payments, its event says " + std::to_string(items.size()) + " and " +
                     std::to_string(payments.size()));
            }
            if (payload->value("type", "") != row.type) {
                fail(row.type + " " + id + ": its event says it is a " + payload->value("type", ""));
            }
        }
    }

    // Checks the reverse direction of checkSalesAgainstEvents: every event must point at stored
    // data. Any entity type other than sale, customer and customer_payment is a violation in
    // itself.
    void checkEventsHaveRows() {
        for (const Event& event : events_) {
            if (event.entityType == "sale") {
                const auto found = sales_.find(event.entityId);
                if (found == sales_.end() || found->second.type.empty()) {
                    fail("event " + event.uid + " of sale " + event.entityId + " has no sale");
                }
            } else if (event.entityType == "customer") {
                if (!hasCustomer(event.entityId)) {
                    fail("event " + event.uid + " of customer " + event.entityId + " has no customer");
                }
            } else if (event.entityType == "customer_payment") {
                const auto payload = payloadOf(event);
                // An unparsable payload has already been reported by payloadOf and skips the
                // customer lookup.
                if (payload && !hasCustomer(payload->value("customer_id", ""))) {
                    fail("repayment event " + event.uid + " has no customer");
                }
            } else {
                fail("event " + event.uid + " of unknown kind '" + event.entityType + "'");
            }
        }
    }

    // Walks the events in rowid order. Sequences 1, 3, 2 report 2 after 3, and 1, 3, 3 report both
    // a reuse and 3 after 3. A first sequence of 0 or below also fails. previous ends as the
    // highest sequence in use.
    void checkSequences() {
        std::set<long long> seen;
        long long previous = 0;
        for (const Event& event : events_) {
            if (!seen.insert(event.sequence).second) {
                fail("sequence " + std::to_string(event.sequence) + " is used twice");
            }
            if (event.sequence <= previous) {
                fail("event " + event.uid + " has sequence " + std::to_string(event.sequence) +
                     " after " + std::to_string(previous));
            }
            previous = std::max(previous, event.sequence);
        }
        SQLite::Statement counter(db_, "SELECT value FROM kv_store WHERE key = 'sync_sequence'");
        // A missing counter row leaves stored at 0, so any stored event then makes the counter
        // check fail.
        long long stored = 0;
        if (counter.executeStep()) {
            const std::string value = text(counter.getColumn(0));
            // from_chars must consume the whole text. For example, '12a' parses 12 into stored but
            // still fails as not a number.
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), stored);
            if (error != std::errc() || end != value.data() + value.size()) {
                fail("the sequence counter holds '" + value + "', not a number");
            }
        }
        if (stored < previous) {
            fail("the sequence counter stands at " + std::to_string(stored) + " below sequence " +
                 std::to_string(previous) + " in use: it would hand it out again");
        }
    }

    // Starts each catalog product at startStock, then subtracts each stored line's quantity for a
    // sale and adds it for a refund. Any other type subtracts too. The JOIN leaves out lines
    // without a sale, and products not in the catalog start from 0. A start of 10, a sale of 3 and
    // a refund of 1 expect 8.
    void checkStock() {
        std::map<std::string, double> expected;
        for (const auto& product : crashCatalog()) {
            expected[product.id] = product.startStock;
        }
        SQLite::Statement moved(db_,
                                "SELECT i.product_id, s.type, i.quantity FROM sale_items i "
                                "JOIN sales s ON s.id = i.sale_id");
        while (moved.executeStep()) {
            const double quantity = moved.getColumn(2).getDouble();
            expected[text(moved.getColumn(0))] += text(moved.getColumn(1)) == "refund" ? quantity : -quantity;
        }
        SQLite::Statement stock(db_, "SELECT id, stock FROM products");
        while (stock.executeStep()) {
            const std::string id = text(stock.getColumn(0));
            const double stored = stock.getColumn(1).getDouble();
            if (!near(stored, expected[id])) {
                fail("product " + id + " has stock " + std::to_string(stored) + ", its sales and refunds make " +
                     std::to_string(expected[id]));
            }
        }
    }

    // Replays events in rowid order. A 'sale' event adds the stored credit total of a sale-type
    // row that has a customer, and a customer_payment subtracts its amount, clamped at 0. For
    // example, credit 30, then a repayment of 50, then credit 20 gives 20, not 0, which is why the
    // order matters. Customers with no events expect 0.
    void checkDebts() {
        std::map<std::string, double> expected;
        for (const Event& event : events_) {
            if (event.entityType == "sale") {
                const auto found = sales_.find(event.entityId);
                if (found != sales_.end() && found->second.type == "sale" &&
                    !found->second.customerId.empty() && found->second.credit > 0) {
                    expected[found->second.customerId] += found->second.credit;
                }
            } else if (event.entityType == "customer_payment") {
                if (const auto payload = payloadOf(event)) {
                    double& debt = expected[payload->value("customer_id", "")];
                    debt = std::max(debt - payload->value("amount", 0.0), 0.0);
                }
            }
        }
        SQLite::Statement customers(db_, "SELECT id, debt_balance FROM customers");
        while (customers.executeStep()) {
            const std::string id = text(customers.getColumn(0));
            const double stored = customers.getColumn(1).getDouble();
            if (!near(stored, expected[id])) {
                fail("customer " + id + " owes " + std::to_string(stored) +
                     ", the stored credit sales and repayments make " + std::to_string(expected[id]));
            }
        }
    }

    SQLite::Database& db_;
    const std::vector<Ack>& acks_;
    std::map<std::string, StoredRow> sales_;
    std::vector<Event> events_;
    std::vector<std::string> violations_;
};

}  // namespace

// Uses a fresh Checker per call, because it accumulates sales, events and violations.
std::vector<std::string> checkRecords(SQLite::Database& db, const std::vector<Ack>& acks) {
    return Checker(db, acks).run();
}

// Builds an AppDatabase on the path and runs the check as a job on its connection, waiting up to
// five minutes. An exception from opening, running or waiting becomes the only violation returned.
std::vector<std::string> checkFile(const QString& path, const std::vector<Ack>& acks) {
    auto db = std::make_shared<AppDatabase>(path);
    auto job = [&acks](SQLite::Database& connection) { return checkRecords(connection, acks); };
    try {
        return testkit::await(db->run(std::move(job)), std::chrono::minutes(5));
    } catch (const std::exception& e) {
        return {std::string("the file cannot be opened and read: ") + e.what()};
    }
}

}  // namespace savdix::crash
