#pragma once

#include "core/catalog/search_index.h"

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
// The reference for the search engine (CatalogSearchEngine), which answers the same question
// on folded keys; used while the engine is not ready, and by the tests that compare the two.
std::vector<nlohmann::ordered_json> rankedSearchRows(SQLite::Database& db, const std::string& text,
                                                     int limit,
                                                     const std::vector<std::string>& conditions = {},
                                                     const std::vector<std::string>& arguments = {});

// The filter as SQL: conditions to AND, bound in order to `arguments`.
void appendFilterSql(const CatalogFilter& filter, std::vector<std::string>& conditions,
                     std::vector<std::string>& arguments);

// Active products with the filter, by name, at most `limit`: the list without a search text.
std::vector<nlohmann::ordered_json> listedRows(SQLite::Database& db, const CatalogFilter& filter,
                                               int limit);

}  // namespace savdix
