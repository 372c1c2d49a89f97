/*
 * Opens the single SQLite connection, in memory or in a file inside a folder created on demand,
 * and creates the schema on it.
 */
#include "database.h"

#include "schema.h"

#include <filesystem>

namespace savdix::backoffice {

namespace {

std::string databasePath(const std::string& folder) {
    if (folder.empty()) {
        return ":memory:";
    }
    // create_directories does nothing if the folder already exists and throws if it cannot be
    // created.
    std::filesystem::create_directories(folder);
    return (std::filesystem::path(folder) / "backoffice.db").string();
}

}  // namespace

Database::Database(const std::string& folder)
    : db_(databasePath(folder), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE) {
    if (!folder.empty()) {
        db_.exec("PRAGMA journal_mode = WAL");
        db_.exec("PRAGMA synchronous = NORMAL");
    }
    createSchema(db_);
}

bool Database::isEmpty() {
    // "Empty" means no tenant rows. Other tables are not looked at.
    return use([](SQLite::Database& db) {
        return db.execAndGet("SELECT COUNT(*) FROM tenants").getInt() == 0;
    });
}

}  // namespace savdix::backoffice
