/*
 * Registers three read routes: a paged product list, a category list in one of four languages, and
 * product pictures. Product paging shares one PageCursorCache per registration, which keeps the
 * row count per tenant and filter and the last seq seen on each page. With that, a following page
 * can be read with "seq > previous end" instead of scanning past an OFFSET. All database work runs
 * inside context.db.use, so it is serialized. Picture requests need no token and are answered only
 * for a product id present in the products table.
 */
#include "catalog_routes.h"

#include "api_error.h"
#include "json_input.h"
#include "page_cursor_cache.h"
#include "png_image.h"
#include "sql_values.h"

#include <SQLiteCpp/Statement.h>

#include <map>
#include <memory>
#include <regex>

namespace savdix::backoffice {

using nlohmann::json;

namespace {

const std::string kApi = "/api/v1";
// Upper bound handed to queryInt for per_page.
constexpr int kMaxPerPage = 1000;

// An empty value counts as false, so leaving the parameter out lists inactive products as well.
// Any spelling other than these four is a 422.
bool activeOnlyParam(const std::string& text) {
    if (text.empty() || text == "false" || text == "0") {
        return false;
    }
    if (text == "true" || text == "1") {
        return true;
    }
    throw ApiError(422, "Query parameter \"active_only\" must be true or false");
}

// Indexes start at 1 because column 0 of kProductColumns is seq. products() reads seq for the
// cursor and it is not returned. Integer flags become JSON true when nonzero, and nullable text
// columns go through textOrNull.
json productJson(SQLite::Statement& row) {
    return {{"id", row.getColumn(1).getString()},
            {"name", row.getColumn(2).getString()},
            {"barcode", textOrNull(row.getColumn(3))},
            {"sku", textOrNull(row.getColumn(4))},
            {"mxik", textOrNull(row.getColumn(5))},
            {"unit", row.getColumn(6).getString()},
            {"is_weighted", row.getColumn(7).getInt() != 0},
            {"selling_price", row.getColumn(8).getDouble()},
            {"discount_percent", row.getColumn(9).getDouble()},
            {"purchase_price", row.getColumn(10).getDouble()},
            {"vat_rate", row.getColumn(11).getDouble()},
            {"stock", row.getColumn(12).getDouble()},
            {"track_stock", row.getColumn(13).getInt() != 0},
            {"category_id", textOrNull(row.getColumn(14))},
            {"image_url", textOrNull(row.getColumn(15))},
            {"is_active", row.getColumn(16).getInt() != 0},
            {"updated_at", row.getColumn(17).getString()}};
}

// The column order must match the indexes in productJson, with seq first. The trailing space lets
// a filter be appended directly.
constexpr const char* kProductColumns =
    "SELECT seq, id, name, barcode, sku, mxik, unit, is_weighted, selling_price, "
    "discount_percent, purchase_price, vat_rate, stock, track_stock, category_id, image_url, "
    "is_active, updated_at FROM products ";

// Separate statements for the two filters so that SQLite can use the (tenant, active, seq) index.
std::string productFilter(bool activeOnly) {
    // Both filters bind the tenant as parameter 1, so the bind numbering in products() is the same
    // for either.
    return activeOnly ? "WHERE tenant_id = ? AND is_active = 1 " : "WHERE tenant_id = ? ";
}

Reply products(ServerContext& context, PageCursorCache& cursors, const Call& call) {
    const int perPage = queryInt(call.query("per_page"), "per_page", 100, 1, kMaxPerPage);
    const int page = queryInt(call.query("page"), "page", 1, 1, 100000000);
    const bool activeOnly = activeOnlyParam(call.query("active_only"));
    const std::string& tenantId = call.caller().tenantId;
    return context.db.use([&](SQLite::Database& db) {
        // The count is taken once per tenant and filter and is then served from the cache.
        auto total = cursors.total(tenantId, activeOnly);
        if (!total) {
            SQLite::Statement count(db,
                                    "SELECT COUNT(*) FROM products " + productFilter(activeOnly));
            count.bind(1, tenantId);
            count.executeStep();
            total = count.getColumn(0).getInt64();
            cursors.rememberTotal(tenantId, activeOnly, *total);
        }
        // Ceiling division with at least one page. For example, total 250 and perPage 100 give
        // (250 + 99) / 100 = 3, and total 0 gives max(1, 0) = 1.
        const int64_t lastPage = std::max<int64_t>(1, (*total + perPage - 1) / perPage);

        // Page 1 starts after seq 0. A later page uses the cached end of the page before it. When
        // that page was never read, for example on a jump straight to page 5, endOf gives no value
        // and the query falls back to OFFSET.
        const auto previousEnd = page > 1 ? cursors.endOf(tenantId, activeOnly, perPage, page - 1)
                                          : std::optional<int64_t>(0);
        // The two shapes bind in different orders. The keyset form binds (tenant, previous end,
        // limit), and the offset form binds (tenant, limit, offset).
        SQLite::Statement query(db, kProductColumns + productFilter(activeOnly) +
                                        (previousEnd ? "AND seq > ? ORDER BY seq LIMIT ?"
                                                     : "ORDER BY seq LIMIT ? OFFSET ?"));
        query.bind(1, tenantId);
        if (previousEnd) {
            query.bind(2, *previousEnd);
            query.bind(3, perPage);
        } else {
            query.bind(2, perPage);
            // The offset is computed in 64 bits because page can reach 100000000 and perPage 1000,
            // and their product of 1e11 does not fit in an int.
            query.bind(3, static_cast<int64_t>(page - 1) * perPage);
        }
        json data = json::array();
        // A value of -1 means the page came back empty, and then nothing is remembered.
        int64_t lastSeq = -1;
        while (query.executeStep()) {
            lastSeq = query.getColumn(0).getInt64();
            data.push_back(productJson(query));
        }
        if (lastSeq >= 0) {
            // Recording where this page ended lets a request for page + 1 use the keyset form.
            cursors.remember(tenantId, activeOnly, perPage, page, lastSeq);
        }
        return Reply{200,
                     {{"data", data},
                      {"meta",
                       {{"current_page", page},
                        {"per_page", perPage},
                        {"total", *total},
                        {"last_page", lastPage}}}},
                     {},
                     {}};
    });
}

// Maps lang (default "uz") to a name column and lists the caller's categories by sort_order, then
// id. Any other lang is a 422.
Reply categories(ServerContext& context, const Call& call) {
    // Column names come from this fixed table, never from the request.
    static const std::map<std::string, std::string> columns = {
        {"uz", "name_uz"}, {"uz_cyrl", "name_uz_cyrl"}, {"ru", "name_ru"}, {"en", "name_en"}};
    std::string lang = call.query("lang");
    if (lang.empty()) {
        lang = "uz";
    }
    const auto column = columns.find(lang);
    if (column == columns.end()) {
        throw ApiError(422, "Query parameter \"lang\" must be uz, uz_cyrl, ru or en");
    }
    return context.db.use([&](SQLite::Database& db) {
        // The column is concatenated into the SQL because a bound parameter can only supply a
        // value, not a column name.
        SQLite::Statement query(db,
                                "SELECT id, " + column->second +
                                    " FROM categories WHERE tenant_id = ? ORDER BY sort_order, id");
        query.bind(1, call.caller().tenantId);
        json data = json::array();
        while (query.executeStep()) {
            data.push_back(
                {{"id", query.getColumn(0).getString()}, {"name", query.getColumn(1).getString()}});
        }
        return Reply{200, {{"data", data}}, {}, {}};
    });
}

// The path must be exactly "products/<1 to 64 letters, digits, _ or ->.png", since regex_match
// needs the whole string to match. The captured id must then exist in products, checked across all
// tenants because this route has no caller. Both failures give the same 404.
Reply storedFile(ServerContext& context, const Call& call) {
    static const std::regex picture(R"(products/([A-Za-z0-9_-]{1,64})\.png)");
    const std::string path = call.pathParam(0);
    std::smatch match;
    if (!std::regex_match(path, match, picture)) {
        throw ApiError(404, "File not found");
    }
    const std::string productId = match[1].str();
    const bool exists = context.db.use([&](SQLite::Database& db) {
        SQLite::Statement query(db, "SELECT 1 FROM products WHERE id = ?");
        query.bind(1, productId);
        return query.executeStep();
    });
    if (!exists) {
        throw ApiError(404, "File not found");
    }
    return Reply{200, {}, productPicturePng(productId), "image/png"};
}

}  // namespace

// The cache is held by a shared_ptr captured by value, so it lives as long as the handler. context
// is captured by reference and must outlive the router. The storage route has an empty prefix and
// public access, so it sits outside /api/v1.
void addCatalogRoutes(Router& router, ServerContext& context) {
    auto cursors = std::make_shared<PageCursorCache>();
    router.get(kApi, "/products", Access::Token,
               [&context, cursors](const Call& call) { return products(context, *cursors, call); });
    router.get(kApi, "/categories", Access::Token,
               [&context](const Call& call) { return categories(context, call); });
    router.get("", "/storage/{path}", Access::Public,
               [&context](const Call& call) { return storedFile(context, call); });
}

}  // namespace savdix::backoffice
