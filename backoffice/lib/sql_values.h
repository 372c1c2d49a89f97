/*
 * Carries SQLite NULL to and from std::optional or JSON null: an empty optional binds as NULL, and
 * a NULL column reads back as nullopt or null.
 */
#pragma once

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace savdix::backoffice {

inline std::optional<std::string> optionalText(const SQLite::Column& column) {
    if (column.isNull()) {
        return std::nullopt;
    }
    return column.getString();
}

// bind(index) without a value binds SQL NULL, which lets a query test "? IS NULL" on an absent
// value.
inline void bindText(SQLite::Statement& statement, int index,
                     const std::optional<std::string>& value) {
    if (value) {
        statement.bind(index, *value);
    } else {
        statement.bind(index);
    }
}

inline void bindReal(SQLite::Statement& statement, int index, const std::optional<double>& value) {
    if (value) {
        statement.bind(index, *value);
    } else {
        statement.bind(index);
    }
}

// A text column as JSON: a string, or null.
inline nlohmann::json textOrNull(const SQLite::Column& column) {
    return column.isNull() ? nlohmann::json() : nlohmann::json(column.getString());
}

}  // namespace savdix::backoffice
