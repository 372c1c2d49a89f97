#pragma once

#include "core/common/errors.h"
#include "core/db/row_json.h"
#include "core/models/record_list.h"

#include <SQLiteCpp/Statement.h>

#include <nlohmann/json.hpp>

namespace savdix {

// Steps the statement and decodes each row with `decode(row)` (which throws FormatError for a
// row of the wrong shape), on the database worker. A row that cannot be decoded becomes one
// RowError and the rest are still read.
template <typename T, typename Decode>
RecordList<T> decodeRows(SQLite::Statement& statement, Decode decode) {
    RecordList<T> list;
    int position = 0;
    while (statement.executeStep()) {
        ++position;
        const nlohmann::ordered_json row = rowToJson(statement);
        try {
            list.records.push_back(decode(row));
        } catch (const FormatError& error) {
            const auto id = row.find("id");
            const QString rowId = id != row.end() && id->is_string()
                                      ? QString::fromStdString(id->get<std::string>())
                                      : QStringLiteral("#%1").arg(position);
            list.errors.push_back(RowError{rowId, QString::fromUtf8(error.what())});
        }
    }
    return list;
}

}  // namespace savdix
