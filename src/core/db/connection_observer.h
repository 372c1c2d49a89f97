#pragma once

namespace SQLite {
class Database;
}

namespace savdix {

// Something that follows the database connection from the worker thread, such as an index kept
// in memory beside a table. Every call comes on the database worker; none may throw.
class ConnectionObserver {
public:
    virtual ~ConnectionObserver() = default;

    // The connection was opened (or opened again after a failed open): install what lives on it
    // (functions, temporary triggers). Also called at once when the observer is added to an
    // open connection.
    virtual void attached(SQLite::Database& db) noexcept = 0;
    // A job has just finished, committed or not; called only outside a transaction, so what the
    // database holds now is what every later reader sees.
    virtual void jobFinished(SQLite::Database& db) noexcept = 0;
};

}  // namespace savdix
