/*
 * Stores each user's held carts as one JSON array in kv_store, under a key made from the user id.
 * Local helpers turn the array into carts and back, and read or write one row. The three methods
 * each run a job on the database worker. Add and remove read, change and write the list inside one
 * transaction. An empty user id returns at once without touching the database.
 */
#include "core/pos/park_repository.h"

#include "core/common/bounded_json.h"
#include "core/common/errors.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <algorithm>
#include <string>

namespace savdix {

namespace {

using Json = nlohmann::ordered_json;

// An empty string is an empty list; anything parsed that is not an array throws FormatError naming
// the type found.
std::vector<ParkedCart> decode(const std::string& stored) {
    if (stored.empty()) {
        return {};
    }
    const Json list = parseBoundedJson(stored, "The held carts");
    if (!list.is_array()) {
        throw FormatError(std::string("The held carts must be a list, not ") + list.type_name());
    }
    std::vector<ParkedCart> carts;
    carts.reserve(list.size());
    for (const auto& element : list) {
        carts.push_back(ParkedCart::fromJson(element));
    }
    return carts;
}

// Carts are written in the order given, which is newest first.
std::string encode(const std::vector<ParkedCart>& carts) {
    Json list = Json::array();
    for (const auto& cart : carts) {
        list.push_back(cart.toJson());
    }
    return list.dump();
}

std::vector<ParkedCart> readAll(SQLite::Database& db, const std::string& key) {
    SQLite::Statement query(db, "SELECT value FROM kv_store WHERE key = ?");
    query.bind(1, key);
    // A missing row or a NULL value counts as no held carts.
    if (!query.executeStep() || query.getColumn(0).isNull()) {
        return {};
    }
    return decode(query.getColumn(0).getString());
}

void writeAll(SQLite::Database& db, const std::string& key, const std::vector<ParkedCart>& carts) {
    // Replaces the user's whole list in a single row.
    SQLite::Statement write(db, "INSERT OR REPLACE INTO kv_store (key, value) VALUES (?, ?)");
    write.bind(1, key);
    write.bind(2, encode(carts));
    write.exec();
}

}  // namespace

ParkRepository::ParkRepository(std::shared_ptr<AppDatabase> db) : db_(std::move(db)) {}

QCoro::Task<std::vector<ParkedCart>> ParkRepository::all(QString userId) {
    if (userId.isEmpty()) {
        co_return std::vector<ParkedCart>{};
    }
    // The key is built before the job and captured by value, so the job holds its own copy.
    auto job = [key = key(userId).toStdString()](SQLite::Database& db) {
        return readAll(db, key);
    };
    co_return co_await db_->run(std::move(job));
}

// Read, change and write back in one job of the database worker, so two quick changes
// cannot lose one another.
QCoro::Task<void> ParkRepository::add(ParkedCart cart, QString userId) {
    if (userId.isEmpty()) {
        co_return;
    }
    auto job = [key = key(userId).toStdString(), cart](SQLite::Database& db) {
        // Should readAll throw (an unreadable list), the transaction is not committed and
        // SQLiteCpp rolls it back, leaving the stored list untouched.
        SQLite::Transaction transaction(db);
        auto carts = readAll(db, key);
        // Inserted at the front, so the list stays newest first.
        carts.insert(carts.begin(), cart);
        writeAll(db, key, carts);
        transaction.commit();
    };
    co_await db_->run(std::move(job));
}

QCoro::Task<void> ParkRepository::remove(QString cartId, QString userId) {
    if (userId.isEmpty()) {
        co_return;
    }
    auto job = [key = key(userId).toStdString(), cartId](SQLite::Database& db) {
        SQLite::Transaction transaction(db);
        auto carts = readAll(db, key);
        // Every entry with that id goes; when none matches, the same list is written back.
        std::erase_if(carts, [&](const ParkedCart& cart) { return cart.id == cartId; });
        writeAll(db, key, carts);
        transaction.commit();
    };
    co_await db_->run(std::move(job));
}

}  // namespace savdix
