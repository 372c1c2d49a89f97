/*
 * Reads the till's product catalog for the selling screens and keeps its favorites. Every public
 * method builds a job, runs it on the database worker through AppDatabase::run and returns the
 * result as a task, so rows become Product records off the UI thread. When a CatalogSearchEngine
 * is given, each catalog read tries it first. It falls back to SQL when the engine answers with
 * nothing. The free functions catalogFilter, engineProductList, sqlProductList, engineCategoryList
 * and sqlCategoryList also serve LiveSearch on its own connection. Category lists start with an
 * all-products entry carrying the active total.
 */
#include "core/catalog/product_repository.h"

#include "core/catalog/product_row.h"
#include "core/catalog/ranked_search.h"
#include "core/db/row_json.h"

#include <SQLiteCpp/Statement.h>

#include <QRegularExpression>

#include <map>
#include <string>

namespace savdix {

namespace {

// Rows become records on the worker, so the UI thread only receives finished lists.
std::vector<Product> readProducts(SQLite::Statement& statement) {
    // Reads rows until executeStep reports none are left. An empty result gives an empty list.
    std::vector<Product> products;
    while (statement.executeStep()) {
        products.push_back(productFromRow(statement));
    }
    return products;
}

// Converts the JSON row maps from listedRows and rankedSearchRows into records, in their order.
std::vector<Product> toProducts(const std::vector<nlohmann::ordered_json>& rows) {
    std::vector<Product> products;
    products.reserve(rows.size());
    for (const auto& row : rows) {
        products.push_back(Product::fromMap(row));
    }
    return products;
}

// Only the first row counts; no row gives nothing.
std::optional<Product> readFirst(SQLite::Statement& statement) {
    if (!statement.executeStep()) {
        return std::nullopt;
    }
    return productFromRow(statement);
}

// Used by search and all. The engine's list is capped at pickerLimit, and SQL is used when the
// engine gives nothing.
std::vector<Product> allActive(SQLite::Database& db, CatalogSearchEngine* engine) {
    if (engine) {
        if (auto listed = engine->list(db, CatalogFilter{}, ProductRepository::pickerLimit)) {
            return std::move(*listed);
        }
    }
    return toProducts(listedRows(db, CatalogFilter{}, ProductRepository::pickerLimit));
}

// When engine is null, as sqlCategoryList passes it, the count always comes from SQL.
qint64 countActive(SQLite::Database& db, CatalogSearchEngine* engine) {
    if (engine) {
        if (const auto counted = engine->activeCount(db)) {
            return *counted;
        }
    }
    SQLite::Statement statement(db, "SELECT COUNT(*) c FROM products WHERE is_active=1");
    // No row or a NULL count reads as 0.
    if (!statement.executeStep() || statement.getColumn(0).isNull()) {
        return 0;
    }
    return statement.getColumn(0).getInt64();
}

}  // namespace

// Any stockFilter other than "out" or "low" (an empty one included) leaves the stock filter at its
// default. Example: ("c1", "low") gives categoryId "c1" with StockFilter::low.
CatalogFilter catalogFilter(const std::optional<QString>& categoryId, const QString& stockFilter) {
    CatalogFilter filter;
    if (categoryId) {
        filter.categoryId = categoryId->toStdString();
    }
    if (stockFilter == QLatin1String("out")) {
        filter.stock = StockFilter::out;
    } else if (stockFilter == QLatin1String("low")) {
        filter.stock = StockFilter::low;
    }
    return filter;
}

// Empty text lists the filtered products; any other text searches. Either way the engine may
// answer with nothing.
std::optional<std::vector<Product>> engineProductList(SQLite::Database& db,
                                                      CatalogSearchEngine& engine,
                                                      const CatalogFilter& filter,
                                                      const std::string& trimmedText, int limit) {
    if (!trimmedText.empty()) {
        return engine.search(db, trimmedText, filter, limit);
    }
    return engine.list(db, filter, limit);
}

// Empty text lists through listedRows. Otherwise the filter becomes SQL conditions with bound
// arguments for the ranked search.
std::vector<Product> sqlProductList(SQLite::Database& db, const CatalogFilter& filter,
                                    const std::string& trimmedText, int limit) {
    if (trimmedText.empty()) {
        return toProducts(listedRows(db, filter, limit));
    }
    std::vector<std::string> conditions;
    std::vector<std::string> arguments;
    appendFilterSql(filter, conditions, arguments);
    return toProducts(rankedSearchRows(db, trimmedText, limit, conditions, arguments));
}

namespace {

// "Barchasi" with the total first, then every category by name with its count (0 too).
std::vector<CategoryCount> categoryRows(SQLite::Database& db,
                                        const std::map<std::string, qint64>& counts, qint64 total) {
    // The total counts every active product, including those whose category is missing from
    // categories. Those products appear under no category entry.
    std::vector<CategoryCount> result;
    result.push_back({std::nullopt, QStringLiteral("Barchasi"), total});
    SQLite::Statement rows(db, "SELECT id, name FROM categories ORDER BY name");
    while (rows.executeStep()) {
        const std::string id = rows.getColumn(0).getString();
        // A category with no active products is still listed, with count 0.
        const auto found = counts.find(id);
        result.push_back({QString::fromStdString(id),
                          QString::fromStdString(rows.getColumn(1).getString()),
                          found == counts.end() ? 0 : found->second});
    }
    return result;
}

}  // namespace

// Needs both the per-category counts and the total from the engine. If either is missing, it
// returns nothing so the caller reads SQL instead.
std::optional<std::vector<CategoryCount>> engineCategoryList(SQLite::Database& db,
                                                             CatalogSearchEngine& engine) {
    const auto fromIndex = engine.categoryCounts(db);
    const auto total = engine.activeCount(db);
    if (!fromIndex || !total) {
        return std::nullopt;
    }
    // The map gives categoryRows a lookup by id and drops any repeated id after its first pair.
    const std::map<std::string, qint64> counts(fromIndex->begin(), fromIndex->end());
    return categoryRows(db, counts, *total);
}

// Products with a NULL category_id are skipped here, so they only add to the total.
std::vector<CategoryCount> sqlCategoryList(SQLite::Database& db) {
    std::map<std::string, qint64> counts;
    SQLite::Statement grouped(db,
                              "SELECT category_id, COUNT(*) c FROM products "
                              "WHERE is_active=1 GROUP BY category_id");
    while (grouped.executeStep()) {
        if (!grouped.getColumn(0).isNull()) {
            counts[grouped.getColumn(0).getString()] = grouped.getColumn(1).getInt64();
        }
    }
    // The total is read from SQL too, so it matches the grouped counts above.
    return categoryRows(db, counts, countActive(db, nullptr));
}

ProductRepository::ProductRepository(std::shared_ptr<AppDatabase> db, std::shared_ptr<Clock> clock,
                                     std::shared_ptr<CatalogSearchEngine> engine)
    : db_(std::move(db)), clock_(std::move(clock)), engine_(std::move(engine)) {}

// The cashier list, capped at listLimit, with the engine tried first and SQL as the fallback.
QCoro::Task<std::vector<Product>> ProductRepository::query(std::optional<QString> categoryId,
                                                           QString stockFilter, QString text) {
    const CatalogFilter filter = catalogFilter(categoryId, stockFilter);
    const std::string trimmed = text.trimmed().toStdString();
    auto job = [trimmed, filter, engine = engine_](SQLite::Database& db) {
        if (engine) {
            if (auto found = engineProductList(db, *engine, filter, trimmed, listLimit)) {
                return std::move(*found);
            }
        }
        return sqlProductList(db, filter, trimmed, listLimit);
    };
    co_return co_await db_->run(std::move(job));
}

// The picker search, capped at pickerLimit and ignoring category and stock. Empty text returns all
// active products.
QCoro::Task<std::vector<Product>> ProductRepository::search(QString text) {
    const std::string trimmed = text.trimmed().toStdString();
    auto job = [trimmed, engine = engine_](SQLite::Database& db) {
        if (trimmed.empty()) {
            return allActive(db, engine.get());
        }
        if (engine) {
            if (auto found = engine->search(db, trimmed, CatalogFilter{}, pickerLimit)) {
                return std::move(*found);
            }
        }
        return toProducts(rankedSearchRows(db, trimmed, pickerLimit));
    };
    co_return co_await db_->run(std::move(job));
}

QCoro::Task<std::vector<Product>> ProductRepository::all() {
    auto job = [engine = engine_](SQLite::Database& db) { return allActive(db, engine.get()); };
    co_return co_await db_->run(std::move(job));
}

// Exact barcode match among active products only. Returns nothing when none matches.
QCoro::Task<std::optional<Product>> ProductRepository::findByBarcode(QString code) {
    auto job = [barcode = code.toStdString()](SQLite::Database& db) {
        SQLite::Statement statement(
            db, "SELECT * FROM products WHERE barcode = ? AND is_active = 1 LIMIT 1");
        statement.bind(1, barcode);
        return readFirst(statement);
    };
    co_return co_await db_->run(std::move(job));
}

// Tries the code both as given and without leading zeros. Example: "00123" is matched as "00123"
// and "123" against barcode and sku.
QCoro::Task<std::optional<Product>> ProductRepository::findByPlu(QString plu) {
    // Static, so the pattern is compiled once for the process.
    static const QRegularExpression leadingZeros(QStringLiteral("^0+"));
    const std::string code = plu.toStdString();
    const std::string stripped = QString(plu).remove(leadingZeros).toStdString();
    auto job = [code, stripped, engine = engine_](SQLite::Database& db) {
        if (engine) {
            const std::vector<std::string> codes{code, stripped};
            if (auto found = engine->findByCode(db, codes)) {
                return std::move(*found);
            }
        }
        // Which of several matches comes back is whichever row SQLite yields first.
        SQLite::Statement statement(
            db,
            "SELECT * FROM products WHERE is_active = 1 AND "
            "(barcode = ? OR barcode = ? OR sku = ? OR sku = ?) LIMIT 1");
        statement.bind(1, code);
        statement.bind(2, stripped);
        statement.bind(3, code);
        statement.bind(4, stripped);
        return readFirst(statement);
    };
    co_return co_await db_->run(std::move(job));
}

// Same list as LiveSearch::categories, but read entirely on the database worker.
QCoro::Task<std::vector<CategoryCount>> ProductRepository::categories() {
    auto job = [engine = engine_](SQLite::Database& db) {
        if (engine) {
            if (auto listed = engineCategoryList(db, *engine)) {
                return std::move(*listed);
            }
        }
        return sqlCategoryList(db);
    };
    co_return co_await db_->run(std::move(job));
}

QCoro::Task<qint64> ProductRepository::count() {
    auto job = [engine = engine_](SQLite::Database& db) { return countActive(db, engine.get()); };
    co_return co_await db_->run(std::move(job));
}

// With a branch, returns that branch's favorites plus those saved with no branch. Without a
// branch, returns every favorite.
QCoro::Task<std::vector<Product>> ProductRepository::favorites(std::optional<QString> branchId) {
    std::optional<std::string> branch;
    if (branchId) {
        branch = branchId->toStdString();
    }
    auto job = [branch](SQLite::Database& db) {
        // CROSS JOIN keeps the few favorites as the outer loop, each product found by its key.
        // Left to itself the planner (no statistics in the file) walks the whole catalog and
        // looks each product up among the favorites: 0.4-0.7 s at a million products, every
        // time the selling screen opens or a catalog download ends, with the worker held and
        // a scan waiting behind it. Equal stamps: the later one first.
        std::string sql =
            "SELECT p.* FROM favorites f CROSS JOIN products p ON p.id = f.product_id "
            "WHERE p.is_active = 1";
        if (branch) {
            sql += " AND (f.branch_id = ? OR f.branch_id IS NULL)";
        }
        // Newest first. rowid breaks ties between equal created_at stamps in favor of the later
        // insert.
        sql += " ORDER BY f.created_at DESC, f.rowid DESC";
        SQLite::Statement statement(db, sql);
        if (branch) {
            statement.bind(1, *branch);
        }
        return readProducts(statement);
    };
    co_return co_await db_->run(std::move(job));
}

QCoro::Task<void> ProductRepository::addFavorite(QString productId, std::optional<QString> branchId) {
    std::optional<std::string> branch;
    if (branchId) {
        branch = branchId->toStdString();
    }
    // The stamp is taken on the calling thread before the job is queued.
    const std::string createdAt = clock_->localIsoNow().toStdString();
    auto job = [id = productId.toStdString(), branch, createdAt](SQLite::Database& db) {
        SQLite::Statement insert(db,
                                 "INSERT OR REPLACE INTO favorites (product_id, branch_id, "
                                 "created_at) VALUES (?, ?, ?)");
        insert.bind(1, id);
        if (branch) {
            insert.bind(2, *branch);
        } else {
            // No branch is stored as NULL, which favorites(branchId) then matches for every
            // branch.
            insert.bind(2);
        }
        insert.bind(3, createdAt);
        insert.exec();
    };
    co_await db_->run(std::move(job));
}

// Removes the product's favorites for every branch at once.
QCoro::Task<void> ProductRepository::removeFavorite(QString productId) {
    auto job = [id = productId.toStdString()](SQLite::Database& db) {
        SQLite::Statement remove(db, "DELETE FROM favorites WHERE product_id = ?");
        remove.bind(1, id);
        remove.exec();
    };
    co_await db_->run(std::move(job));
}

}  // namespace savdix
