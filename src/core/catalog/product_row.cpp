/*
 * Reads a Product from the current row of a SQLite statement, looking each column up by name and
 * applying the same rules a JSON member would get. A column the statement does not select, or one
 * holding NULL, counts as absent. A column with the wrong storage class throws FormatError, naming
 * the member and the JSON type its value would have had. productFromRow wraps these readers in a
 * local adapter and passes it to readProductFields.
 */
#include "core/catalog/product_row.h"

#include "core/common/errors.h"
#include "core/models/product_fields.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

#include <optional>
#include <string>

namespace savdix {

namespace {

// The name a JSON value of this column would give its type in an error.
const char* jsonTypeName(const SQLite::Column& column) {
    // Integer and float both report as "number", since JSON has a single number type.
    if (column.isInteger() || column.isFloat()) {
        return "number";
    }
    if (column.isText()) {
        return "string";
    }
    // Anything that is not a number, text or blob is NULL here.
    return column.isBlob() ? "binary" : "null";
}

[[noreturn]] void wrongType(const char* key, const char* expected, const SQLite::Column& column) {
    throw FormatError(std::string("Product member \"") + key + "\" must be " + expected + ", not " +
                      jsonTypeName(column));
}

// A column that the statement lacks reads as NULL, as an absent JSON member would.
std::optional<SQLite::Column> member(const SQLite::Statement& row, const char* key) {
    int index = 0;
    try {
        // getColumnIndex throws SQLite::Exception for a name the statement does not select.
        // Catching it lets a SELECT with fewer columns still produce a product, with those members
        // treated as absent.
        index = row.getColumnIndex(key);
    } catch (const SQLite::Exception&) {
        return std::nullopt;
    }
    SQLite::Column column = row.getColumn(index);
    if (column.isNull()) {
        return std::nullopt;
    }
    return column;
}

std::optional<QString> optionalText(const SQLite::Statement& row, const char* key) {
    const auto column = member(row, key);
    if (!column) {
        return std::nullopt;
    }
    if (!column->isText()) {
        wrongType(key, "text", *column);
    }
    // The byte count from getBytes sets the length, so the conversion does not depend on a
    // terminating NUL.
    return QString::fromUtf8(column->getText(), column->getBytes());
}

QString requiredText(const SQLite::Statement& row, const char* key) {
    auto value = optionalText(row, key);
    if (!value) {
        // An absent column and a NULL column both end up here as "missing".
        throw FormatError(std::string("Product member \"") + key + "\" is missing");
    }
    return *std::move(value);
}

double real(const SQLite::Statement& row, const char* key, double fallback) {
    const auto column = member(row, key);
    if (!column) {
        return fallback;
    }
    if (!column->isInteger() && !column->isFloat()) {
        wrongType(key, "a number", *column);
    }
    // An integer column is widened through getInt64, so a stored 5 reads as 5.0 with no 32-bit
    // truncation on the way.
    return column->isInteger() ? static_cast<double>(column->getInt64()) : column->getDouble();
}

bool readIsWeighted(const SQLite::Statement& row) {
    const auto column = member(row, "is_weighted");
    if (!column) {
        return false;
    }
    if (!column->isInteger()) {
        wrongType("is_weighted", "an integer", *column);
    }
    // Only exactly 1 counts as weighted: 0 and 2 both read false, and an absent or NULL column
    // reads false too.
    return column->getInt64() == 1;
}

// As a stored row reads: NULL counts as tracked, any number but 1 as untracked, text as
// untracked (a column never holds a JSON boolean).
bool readTrackStock(const SQLite::Statement& row) {
    const auto column = member(row, "track_stock");
    if (!column) {
        return true;
    }
    if (column->isInteger()) {
        return column->getInt64() == 1;
    }
    // A float of exactly 1.0 also counts as tracked. Text and blob values fall through to false
    // and never throw.
    return column->isFloat() && column->getDouble() == 1.0;
}

}  // namespace

Product productFromRow(const SQLite::Statement& row) {
    // The members as the row's columns hold them.
    struct Columns {
        const SQLite::Statement& row;
        // The calls are qualified with savdix:: because these member names hide the free functions
        // of the same name inside the struct.
        QString requiredText(const char* key) const { return savdix::requiredText(row, key); }
        std::optional<QString> optionalText(const char* key) const {
            return savdix::optionalText(row, key);
        }
        double real(const char* key, double fallback) const {
            return savdix::real(row, key, fallback);
        }
        bool isWeighted() const { return readIsWeighted(row); }
        bool trackStock() const { return readTrackStock(row); }
    };
    return readProductFields(Columns{row});
}

}  // namespace savdix
