#pragma once
// Two databases compared by what they hold: the rows of a query on each, keyed by the first
// column, and the differences between them in words (the till against the back office after a
// push, for instance).

#include <SQLiteCpp/Database.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace savdix {
class AppDatabase;
}

namespace savdix::testkit {

// Rows of a query, each row's columns after the first as texts (reals to the tiyin, NULL as
// "null"), keyed by the first column.
using Table = std::map<std::string, std::vector<std::string>>;

// `parameter`, when not empty, is bound to the query's one placeholder.
Table readTable(SQLite::Database& db, const std::string& sql, const std::string& parameter = {});

// The same through the till's database worker; a zero limit waits as long as it takes.
Table tillTable(AppDatabase& db, std::string sql, std::string parameter = {},
                std::chrono::milliseconds limit = std::chrono::seconds(20));

// Appends to `differences` what keeps the two tables apart: rows missing on either side and rows
// that differ (with the first differing cell), at most five per call.
void compareTables(const std::string& what, const Table& till, const Table& server,
                   std::vector<std::string>& differences);

}  // namespace savdix::testkit
