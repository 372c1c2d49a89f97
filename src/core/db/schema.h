#pragma once

#include <vector>

namespace SQLite {
class Database;
}

namespace savdix::schema {

inline constexpr int currentVersion = 11;

// The longest the write-ahead log stays on disk once it starts again from its beginning
// (somewhat above the length at which its background copying begins).
inline constexpr long long logSizeLimitBytes = 24LL * 1024 * 1024;

// Creates every table and index of a new file, in their fixed order.
void create(SQLite::Database& db);

// Runs every upgrade step whose number is above `fromVersion`, in ascending order.
// A guarded statement's failure is ignored; any other failure is thrown.
void upgrade(SQLite::Database& db, int fromVersion);

// Creates the indexes that history and refunds need when they are missing: lines and payments
// by sale, refunds by the sale they refund, sales by time. Harmless on a file that has them;
// a table that lacks its column (a newer file's) is left without the index.
void ensureIndexes(SQLite::Database& db);

}  // namespace savdix::schema
