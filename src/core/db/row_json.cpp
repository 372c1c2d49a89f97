/*
 * Turns the current row of a stepped statement into a JSON object keyed by column name, in column
 * order. Each value keeps SQLite's storage class: integers as 64-bit numbers, floats as doubles,
 * text as strings, blobs as JSON binary and NULL as null.
 */
#include "core/db/row_json.h"

#include <SQLiteCpp/Column.h>

#include <cstdint>
#include <vector>

namespace savdix {

nlohmann::ordered_json rowToJson(const SQLite::Statement& statement) {
    using Json = nlohmann::ordered_json;
    Json row = Json::object();
    const int columns = statement.getColumnCount();
    for (int i = 0; i < columns; ++i) {
        const SQLite::Column column = statement.getColumn(i);
        // Columns sharing a name share one key, so the later column's value wins.
        Json& slot = row[statement.getColumnName(i)];
        // SQLiteCpp's type codes are not constant expressions, hence no switch.
        const int type = column.getType();
        if (type == SQLite::INTEGER) {
            slot = static_cast<std::int64_t>(column.getInt64());
        } else if (type == SQLite::FLOAT) {
            slot = column.getDouble();
        } else if (type == SQLite::TEXT) {
            slot = column.getString();
        } else if (type == SQLite::BLOB) {
            const auto* bytes = static_cast<const std::uint8_t*>(column.getBlob());
            const int size = column.getBytes();
            // A zero-length blob can come back as a null pointer; both that and a size of 0 give
            // an empty binary.
            slot = Json::binary(bytes && size > 0
                                    ? std::vector<std::uint8_t>(bytes, bytes + size)
                                    : std::vector<std::uint8_t>());
        } else {
            // NULL is the only storage class left at this point.
            slot = nullptr;
        }
    }
    return row;
}

}  // namespace savdix
