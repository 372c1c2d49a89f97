/*
 * Reads query results into a Table keyed by the first column, with every other column turned into
 * text, and compares a till's table with a server's to list where they differ. tillTable runs the
 * same read as a job on AppDatabase's connection and waits for the result within a time limit.
 */
#include "testkit/table_rows.h"

#include "core/db/app_database.h"
#include "testkit/await.h"

#include <SQLiteCpp/Statement.h>

#include <cstdio>

namespace savdix::testkit {

// The parameter is bound to the first placeholder only when it is non-empty. A repeated key keeps
// the last row read.
Table readTable(SQLite::Database& db, const std::string& sql, const std::string& parameter) {
    SQLite::Statement query(db, sql);
    if (!parameter.empty()) {
        query.bind(1, parameter);
    }
    Table table;
    while (query.executeStep()) {
        std::vector<std::string> cells;
        // Starts at 1 because column 0 is the key. Integers print plainly and floats with two
        // decimals, so 12 gives "12" but 12.5 gives "12.50"; both sides must store a column with
        // the same type to compare equal.
        for (int i = 1; i < query.getColumnCount(); ++i) {
            const auto column = query.getColumn(i);
            if (column.isNull()) {
                cells.emplace_back("null");
            } else if (column.isInteger()) {
                cells.push_back(std::to_string(column.getInt64()));
            } else if (column.isFloat()) {
                char text[64];
                std::snprintf(text, sizeof text, "%.2f", column.getDouble());
                cells.emplace_back(text);
            } else {
                cells.push_back(column.getString());
            }
        }
        table[query.getColumn(0).getString()] = std::move(cells);
    }
    return table;
}

Table tillTable(AppDatabase& db, std::string sql, std::string parameter,
                std::chrono::milliseconds limit) {
    auto job = [sql = std::move(sql), parameter = std::move(parameter)](SQLite::Database& connection) {
        return readTable(connection, sql, parameter);
    };
    return await(db.run(std::move(job)), limit);
}

// Reports at most five differences per call; the shown counter is shared by both loops.
void compareTables(const std::string& what, const Table& till, const Table& server,
                   std::vector<std::string>& differences) {
    int shown = 0;
    for (const auto& [key, cells] : till) {
        const auto found = server.find(key);
        std::string problem;
        if (found == server.end()) {
            problem = "missing on the server";
        } else if (found->second != cells) {
            problem = "differs";
            // Names only the first differing cell. Example: till {"1","2.00"} against server
            // {"1","3.00"} gives "differs (till 2.00, server 3.00)". When only the row lengths
            // differ, the problem reads just "differs".
            for (std::size_t i = 0; i < cells.size() && i < found->second.size(); ++i) {
                if (cells[i] != found->second[i]) {
                    problem += " (till " + cells[i] + ", server " + found->second[i] + ")";
                    break;
                }
            }
        }
        if (!problem.empty() && shown++ < 5) {
            differences.push_back(what + " " + key + ": " + problem);
        }
    }
    // A second pass finds keys present on the server only.
    for (const auto& [key, cells] : server) {
        if (!till.count(key) && shown++ < 5) {
            differences.push_back(what + " " + key + ": on the server only");
        }
    }
}

}  // namespace savdix::testkit
