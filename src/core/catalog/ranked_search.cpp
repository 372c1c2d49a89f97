/*
 * Builds the SQL fallbacks for the catalog lists over the products table, always limited to active
 * rows. appendFilterSql turns a CatalogFilter into condition strings plus the arguments for their
 * placeholders. listedRows and callers of rankedSearchRows AND those conditions into the WHERE
 * clause. Each query binds its placeholders in the order they appear in the SQL text and returns
 * every row as ordered JSON through rowToJson.
 */
#include "core/catalog/ranked_search.h"

#include "core/db/row_json.h"

#include <SQLiteCpp/Statement.h>

namespace savdix {

std::vector<nlohmann::ordered_json> rankedSearchRows(SQLite::Database& db, const std::string& text,
                                                     int limit,
                                                     const std::vector<std::string>& conditions,
                                                     const std::vector<std::string>& arguments) {
    // The three contains placeholders come first in the text, so they must be bound first, ahead
    // of the caller's condition arguments.
    std::string where = "is_active = 1 AND (name LIKE ? OR barcode LIKE ? OR sku LIKE ?)";
    for (const auto& condition : conditions) {
        where += " AND " + condition;
    }
    const std::string sql =
        "SELECT * FROM products WHERE " + where +
        " ORDER BY CASE"
        " WHEN barcode = ? THEN 0"
        " WHEN sku = ? THEN 1"
        " WHEN barcode LIKE ? THEN 2"
        " WHEN sku LIKE ? THEN 3"
        " WHEN name LIKE ? THEN 4"
        " ELSE 5 END, name LIMIT " +
        std::to_string(limit);

    SQLite::Statement statement(db, sql);
    const std::string contains = "%" + text + "%";
    const std::string prefix = text + "%";
    // Bind order traced with one category condition: 1–3 take the contains pattern, 4 the category
    // id, 5–6 the exact text, and 7–9 the prefix pattern.
    int index = 1;
    for (int i = 0; i < 3; ++i) {
        statement.bind(index++, contains);
    }
    for (const auto& argument : arguments) {
        statement.bind(index++, argument);
    }
    statement.bind(index++, text);
    statement.bind(index++, text);
    for (int i = 0; i < 3; ++i) {
        statement.bind(index++, prefix);
    }

    std::vector<nlohmann::ordered_json> rows;
    while (statement.executeStep()) {
        rows.push_back(rowToJson(statement));
    }
    return rows;
}

void appendFilterSql(const CatalogFilter& filter, std::vector<std::string>& conditions,
                     std::vector<std::string>& arguments) {
    if (filter.categoryId) {
        conditions.emplace_back("category_id = ?");
        arguments.push_back(*filter.categoryId);
    }
    if (filter.stock == StockFilter::out) {
        conditions.emplace_back("track_stock = 1 AND stock <= 0");
    } else if (filter.stock == StockFilter::low) {
        // The threshold is spliced into the SQL as a number rather than bound, so arguments stay
        // one-to-one with the "?" placeholders. The "out" branch also catches negative stock.
        conditions.emplace_back("track_stock = 1 AND stock > 0 AND stock <= " +
                                std::to_string(lowStockThreshold));
    }
}

std::vector<nlohmann::ordered_json> listedRows(SQLite::Database& db, const CatalogFilter& filter,
                                               int limit) {
    std::vector<std::string> conditions;
    std::vector<std::string> arguments;
    appendFilterSql(filter, conditions, arguments);
    std::string where = "is_active = 1";
    for (const auto& condition : conditions) {
        where += " AND " + condition;
    }
    // With no text there is no ranking, so the list is ordered by name alone and capped at
    // `limit`.
    SQLite::Statement statement(db, "SELECT * FROM products WHERE " + where +
                                        " ORDER BY name LIMIT " + std::to_string(limit));
    int index = 1;
    for (const auto& argument : arguments) {
        statement.bind(index++, argument);
    }
    std::vector<nlohmann::ordered_json> rows;
    while (statement.executeStep()) {
        rows.push_back(rowToJson(statement));
    }
    return rows;
}

}  // namespace savdix
