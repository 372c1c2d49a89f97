#pragma once

#include <vector>

namespace SQLite {
class Database;
}

namespace savdix::schema {

inline constexpr int currentVersion = 11;

// Creates every table and index of a new file, in their fixed order.
void create(SQLite::Database& db);

// Runs every upgrade step whose number is above `fromVersion`, in ascending order.
// A guarded statement's failure is ignored; any other failure is thrown.
void upgrade(SQLite::Database& db, int fromVersion);

}  // namespace savdix::schema
