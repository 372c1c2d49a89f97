#pragma once

#include <SQLiteCpp/Database.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace savdix {

// The catalog's text search: active products whose name, barcode or SKU contains `text`
// (SQLite's LIKE, so ASCII letters match either case and % and _ are wildcards), best match
// first: exact barcode, exact SKU, barcode prefix, SKU prefix, name prefix, then the rest;
// equal ranks by name. `conditions` are ANDed to the filter and bound, in order, to
// `arguments`. Returns the raw rows, at most `limit`. `text` must already be trimmed and not
// empty.
//
// Kept as one function so that a faster engine can replace it and be compared against it.
std::vector<nlohmann::ordered_json> rankedSearchRows(SQLite::Database& db, const std::string& text,
                                                     int limit,
                                                     const std::vector<std::string>& conditions = {},
                                                     const std::vector<std::string>& arguments = {});

}  // namespace savdix
