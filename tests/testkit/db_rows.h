#pragma once
// Small synchronous views of the till's database for tests: run a statement, read one row or
// one column as texts ("<null>" for NULL), through the database worker like the code does.

#include "core/db/app_database.h"
#include "testkit/await.h"

#include <SQLiteCpp/Statement.h>

#include <map>
#include <string>
#include <vector>

namespace savdix::testkit {

using RowTexts = std::map<std::string, std::string>;

inline std::string cellText(const SQLite::Column& column) {
    return column.isNull() ? std::string("<null>") : column.getString();
}

inline void exec(AppDatabase& db, const std::string& sql) {
    auto job = [sql](SQLite::Database& connection) { connection.exec(sql); };
    await(db.run(job));
}

inline std::vector<RowTexts> rows(AppDatabase& db, const std::string& sql) {
    auto job = [sql](SQLite::Database& connection) {
        std::vector<RowTexts> found;
        SQLite::Statement statement(connection, sql);
        while (statement.executeStep()) {
            RowTexts row;
            for (int i = 0; i < statement.getColumnCount(); ++i) {
                row[statement.getColumnName(i)] = cellText(statement.getColumn(i));
            }
            found.push_back(std::move(row));
        }
        return found;
    };
    return await(db.run(job));
}

// The first row, or an empty map.
inline RowTexts row(AppDatabase& db, const std::string& sql) {
    auto found = rows(db, sql);
    return found.empty() ? RowTexts{} : found.front();
}

// The first column of the first row, or "<none>".
inline std::string scalar(AppDatabase& db, const std::string& sql) {
    auto job = [sql](SQLite::Database& connection) {
        SQLite::Statement statement(connection, sql);
        return statement.executeStep() ? cellText(statement.getColumn(0)) : std::string("<none>");
    };
    return await(db.run(job));
}

}  // namespace savdix::testkit
