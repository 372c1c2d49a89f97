#pragma once

#include "core/catalog/catalog_search_engine.h"
#include "core/catalog/category_count.h"
#include "core/common/clock.h"
#include "core/db/app_database.h"
#include "core/models/product.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace savdix {

// Every catalog read of the selling screens, and the favorites. Sees active products only.
// Searches, lists, category counts and PLU lookups are answered by the search engine once it is
// ready, and by SQL before (or without one). Calls may overlap; each runs on the database worker.
class ProductRepository {
public:
    static constexpr int listLimit = 300;
    static constexpr int pickerLimit = 200;
    // Stock at or below this (and above zero) counts as low, whatever the unit.
    static constexpr int lowStockThreshold = savdix::lowStockThreshold;

    // The clock stamps favorites. Without an engine every read is SQL.
    ProductRepository(std::shared_ptr<AppDatabase> db, std::shared_ptr<Clock> clock,
                      std::shared_ptr<CatalogSearchEngine> engine = nullptr);

    // The cashier's product list. `stockFilter` "out" keeps tracked products at or below zero,
    // "low" tracked products above zero up to the threshold; any other value keeps all. A
    // non-blank `text` ranks matches (letter case, apostrophes and script aside, see searchKey);
    // otherwise by name.
    QCoro::Task<std::vector<Product>> query(std::optional<QString> categoryId, QString stockFilter,
                                            QString text);
    // The favorite picker's list: ranked matches, or `all` for a blank text.
    QCoro::Task<std::vector<Product>> search(QString text);
    QCoro::Task<std::vector<Product>> all();
    // `code` is compared as given; callers trim it.
    QCoro::Task<std::optional<Product>> findByBarcode(QString code);
    // A scale's product number, looked up among barcodes and SKUs with and without its leading
    // zeros ("0042" also finds "42", not the reverse).
    QCoro::Task<std::optional<Product>> findByPlu(QString plu);
    // "Barchasi" with the total first, then every category by name with its count (0 too).
    QCoro::Task<std::vector<CategoryCount>> categories();
    QCoro::Task<qint64> count();
    // With a branch: that branch's favorites and the unbranched ones; without: all. Newest first.
    QCoro::Task<std::vector<Product>> favorites(std::optional<QString> branchId);
    // A product is a favorite of at most one branch: adding it again moves it.
    QCoro::Task<void> addFavorite(QString productId, std::optional<QString> branchId);
    QCoro::Task<void> removeFavorite(QString productId);

private:
    std::shared_ptr<AppDatabase> db_;
    std::shared_ptr<Clock> clock_;
    std::shared_ptr<CatalogSearchEngine> engine_;
};

// The filter of `query`'s arguments.
CatalogFilter catalogFilter(const std::optional<QString>& categoryId, const QString& stockFilter);
// `query`'s list from the engine: ranked matches of a non-empty text, else the products by name;
// absent while the engine's index is not ready. On the connection's worker only.
std::optional<std::vector<Product>> engineProductList(SQLite::Database& db,
                                                      CatalogSearchEngine& engine,
                                                      const CatalogFilter& filter,
                                                      const std::string& trimmedText, int limit);
// The same list through SQL, on any connection to the file. Throws SQLite::Exception.
std::vector<Product> sqlProductList(SQLite::Database& db, const CatalogFilter& filter,
                                    const std::string& trimmedText, int limit);

// `categories` from the engine's counts; absent while its index is not ready. On the
// connection's worker only.
std::optional<std::vector<CategoryCount>> engineCategoryList(SQLite::Database& db,
                                                             CatalogSearchEngine& engine);
// `categories` through SQL, on any connection to the file. Throws SQLite::Exception.
std::vector<CategoryCount> sqlCategoryList(SQLite::Database& db);

}  // namespace savdix
