#pragma once

#include "core/models/product.h"

#include <QString>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace savdix::bench {

struct GeneratedCategory {
    QString id;
    QString name;
};

// A shop's catalog made up from a seed: Uzbek (Latin and Cyrillic) and Russian names, valid
// EAN-13 barcodes, SKUs, weighed goods with four-digit PLU SKUs, categories, some untracked,
// some out of stock or low, a few inactive. Product i depends only on the seed and i, so a
// catalog of a million rows is written without holding it in memory and the same seed always
// gives the same catalog.
class CatalogGenerator {
public:
    // At most this many weighed products carry a PLU; their SKUs are "0001".."9999".
    static constexpr std::size_t pluCount = 9999;

    explicit CatalogGenerator(std::uint64_t seed = 20260314);

    Product product(std::size_t index) const;
    // About one product in a hundred has left the server's active catalog.
    bool isActive(std::size_t index) const;
    // Every category; the last one never has products.
    const std::vector<GeneratedCategory>& categories() const { return categories_; }

    // The EAN-13 check digit of twelve digits.
    static int ean13CheckDigit(const QString& twelveDigits);

private:
    std::uint64_t seed_;
    std::vector<GeneratedCategory> categories_;
};

// Writes products into `products`, replacing rows with the same id; one prepared statement.
class ProductWriter {
public:
    explicit ProductWriter(SQLite::Database& db);
    void write(const Product& product, bool active = true,
               const QString& updatedAt = QStringLiteral("2026-03-14T09:30:00.000"));

private:
    SQLite::Statement insert_;
};

// Replaces the catalog tables with products 0..count-1 and every category, in one transaction.
void writeCatalog(SQLite::Database& db, const CatalogGenerator& generator, std::size_t count);

}  // namespace savdix::bench
