/*
 * Checks the catalog generator used by benchmarks. Its EAN-13 check digit must match codes from
 * real packages. Its products must depend only on seed and index and have the shapes that
 * benchmarks rely on. A catalog it writes into a fresh database must come back through the product
 * repository with matching counts, categories and barcode lookup.
 */
#include "core/catalog/product_repository.h"
#include "support/catalog_generator.h"
#include "testkit/await.h"
#include "testkit/test_environment.h"

#include <gtest/gtest.h>

#include <set>

namespace savdix {
namespace {

using bench::CatalogGenerator;

TEST(CatalogGenerator, CheckDigitMatchesKnownCodes) {
    // Check digits printed on real packages.
    EXPECT_EQ(CatalogGenerator::ean13CheckDigit(QStringLiteral("400638133393")), 1);
    EXPECT_EQ(CatalogGenerator::ean13CheckDigit(QStringLiteral("590123412345")), 7);
    EXPECT_EQ(CatalogGenerator::ean13CheckDigit(QStringLiteral("478000000001")), 4);
}

// Over 4000 indices, the same seed must give equal products and another seed must differ
// somewhere. Barcodes must be 13 characters ending in their computed check digit, with no repeats.
// A weighed product must have a unique 4-character SKU, no barcode and unit kg, while other SKUs
// avoid length 4. Some names must contain Cyrillic and some the character the test calls okina,
// and some products must be untracked or tracked with no stock.
TEST(CatalogGenerator, IsDeterministicAndMakesWhatBenchmarksRelyOn) {
    const CatalogGenerator generator(7);
    const CatalogGenerator again(7);
    const CatalogGenerator other(8);
    constexpr std::size_t n = 4000;

    std::set<QString> barcodes;
    std::set<QString> plus;
    bool cyrillic = false;
    bool okina = false;
    int untracked = 0;
    int outOfStock = 0;
    int differs = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Product p = generator.product(i);
        EXPECT_EQ(p, again.product(i));
        differs += p == other.product(i) ? 0 : 1;
        if (p.barcode) {
            ASSERT_EQ(p.barcode->size(), 13) << p.barcode->toStdString();
            EXPECT_EQ(p.barcode->at(12).digitValue(),
                      CatalogGenerator::ean13CheckDigit(p.barcode->left(12)));
            EXPECT_TRUE(barcodes.insert(*p.barcode).second) << "repeated barcode";
        }
        if (p.isWeighted) {
            ASSERT_TRUE(p.sku);
            EXPECT_EQ(p.sku->size(), 4);
            EXPECT_FALSE(p.barcode);
            EXPECT_EQ(p.unit, "kg");
            EXPECT_TRUE(plus.insert(*p.sku).second) << "repeated PLU";
        } else {
            EXPECT_NE(p.sku->size(), 4) << "an ordinary SKU could pass for a PLU";
        }
        for (QChar c : p.name) {
            cyrillic = cyrillic || (c.unicode() >= 0x0400 && c.unicode() <= 0x04FF);
            okina = okina || c.unicode() == 0x02BB;
        }
        untracked += p.trackStock ? 0 : 1;
        outOfStock += p.trackStock && p.stock <= 0 ? 1 : 0;
    }
    EXPECT_GT(plus.size(), 100u);
    EXPECT_TRUE(cyrillic);
    EXPECT_TRUE(okina);
    EXPECT_GT(untracked, 0);
    EXPECT_GT(outOfStock, 0);
    EXPECT_GT(differs, 0) << "the seed changes nothing";
}

// The repository counts only active products. Its category list has one extra leading entry whose
// count is all active products. The real categories sum to at most that total but to more than
// nine tenths of it.
TEST(CatalogGenerator, WrittenCatalogIsReadBackByTheRepository) {
    testkit::TestEnvironment env;
    auto db = std::make_shared<AppDatabase>(env.dir.file(QStringLiteral("catalog.db")));
    ProductRepository repo(db, env.clock);
    const CatalogGenerator generator;
    constexpr std::size_t n = 1500;
    testkit::await(
        db->run([&generator](SQLite::Database& c) { bench::writeCatalog(c, generator, n); }));

    qint64 active = 0;
    for (std::size_t i = 0; i < n; ++i) {
        active += generator.isActive(i) ? 1 : 0;
    }
    EXPECT_EQ(testkit::await(repo.count()), active);

    const auto categories = testkit::await(repo.categories());
    ASSERT_EQ(categories.size(), generator.categories().size() + 1);
    EXPECT_EQ(categories.front().count, active);
    qint64 categorized = 0;
    for (std::size_t i = 1; i < categories.size(); ++i) {
        categorized += categories[i].count;
    }
    EXPECT_LE(categorized, active);
    EXPECT_GT(categorized, active * 9 / 10);

    std::size_t probe = 0;
    // Walks forward to the first active product that has a barcode, which is then looked up by
    // that barcode.
    while (!generator.isActive(probe) || !generator.product(probe).barcode) {
        ++probe;
    }
    const Product expected = generator.product(probe);
    EXPECT_EQ(testkit::await(repo.findByBarcode(*expected.barcode)), expected);
}

}  // namespace
}  // namespace savdix
