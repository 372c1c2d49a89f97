/*
 * Checks how a scanned code becomes a sale line. scaleQuantity turns a weight label into its
 * weight and a price label into price divided by selling price. lookUpScan runs against a real
 * database file seeded through ProductWriter. It tries the code as a product barcode first and
 * only then as a scale label whose PLU is matched to a SKU. It returns nothing when neither finds
 * a product or the label's quantity is zero.
 */
#include "core/catalog/product_repository.h"
#include "core/pos/scan_lookup.h"
#include "support/catalog_generator.h"
#include "testkit/await.h"
#include "testkit/test_environment.h"

#include <gtest/gtest.h>

#include <memory>

namespace savdix {
namespace {

using testkit::await;

// Makes a catalogue product with only id, name, codes, price and unit set; the unit defaults to
// kilograms, as weighed goods use.
Product product(const QString& id, std::optional<QString> barcode, std::optional<QString> sku,
                double price = 10000, QString unit = QStringLiteral("kg")) {
    Product p;
    p.id = id;
    p.name = QStringLiteral("Mahsulot ") + id;
    p.barcode = std::move(barcode);
    p.sku = std::move(sku);
    p.sellingPrice = price;
    p.unit = std::move(unit);
    return p;
}

TEST(ScaleQuantity, WeightOrPriceOverSellingPriceToThreeDecimals) {
    struct Case {
        const char* name;
        ScaleScan scan;
        double sellingPrice;
        double expected;
    };
    // Traced: 12500 / 10000 = 1.25; 10000 / 3000 = 3.3333…, kept as 3.333. A selling price of 0
    // gives 0 rather than a division by zero.
    const Case cases[] = {
        {"weight as read", {QStringLiteral("0042"), 1.25, 0, false}, 9000, 1.25},
        {"price label", {QStringLiteral("0042"), 0, 12500, true}, 10000, 1.25},
        {"price label rounded to the nearest gram", {QStringLiteral("0042"), 0, 10000, true}, 3000, 3.333},
        {"no selling price", {QStringLiteral("0042"), 0, 12500, true}, 0, 0},
        {"zero weight", {QStringLiteral("0042"), 0, 0, false}, 9000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Product p = product(QStringLiteral("p"), std::nullopt, std::nullopt, c.sellingPrice);
        EXPECT_DOUBLE_EQ(scaleQuantity(c.scan, p), c.expected);
    }
}

class ScanLookupTest : public ::testing::Test {
protected:
    // db and repo are built from env, which is declared before them and so is constructed first.
    ScanLookupTest()
        : db(std::make_shared<AppDatabase>(env.dir.file(QString::fromLatin1(AppDatabase::fileName)))),
          repo(std::make_shared<ProductRepository>(db, env.clock)) {
        const std::vector<Product> products = {
            product(QStringLiteral("milk"), QStringLiteral("4780000000017"), std::nullopt, 12000,
                    QStringLiteral("pcs")),
            product(QStringLiteral("cheese"), std::nullopt, QStringLiteral("42")),
            // A product whose own barcode looks like a scale label.
            product(QStringLiteral("odd"), QStringLiteral("210077012508"), std::nullopt),
            product(QStringLiteral("apples"), std::nullopt, QStringLiteral("0077")),
        };
        // All products are written in one awaited database call, so every lookup in a test sees
        // the full catalogue.
        await(db->run([products](SQLite::Database& connection) {
            bench::ProductWriter writer(connection);
            for (const Product& p : products) {
                writer.write(p);
            }
        }));
    }

    // Runs the asynchronous lookup to completion so that cases can be checked in a plain loop.
    std::optional<ScannedItem> scan(const QString& code) { return await(lookUpScan(repo, code)); }

    testkit::TestEnvironment env;
    std::shared_ptr<AppDatabase> db;
    std::shared_ptr<ProductRepository> repo;
};

TEST_F(ScanLookupTest, CodesFindWhatTheyShould) {
    struct Case {
        const char* code;
        const char* productId;  // null: nothing rung up
        double quantity;
        bool scale;
    };
    // Cheese's SKU "42" and apples' SKU "0077" are both found from four-digit PLUs, so a SKU
    // matches with or without the PLU's leading zeros. Apples' weight of 00500 g gives 0.5. A
    // plain barcode rings up a quantity of 1 with no scale data.
    const Case cases[] = {
        {"4780000000017", "milk", 1, false},
        {" 4780000000017 ", "milk", 1, false},
        {"210042012507", "cheese", 1.25, true},   // PLU 0042 finds the SKU "42"
        {"210077012508", "odd", 1, false},        // the barcode comes first
        {"210077005000", "apples", 0.5, true},
        {"210042000007", nullptr, 0, false},      // weight 0: a search text
        {"210099012507", nullptr, 0, false},      // a PLU nobody has
        {"4780000000024", nullptr, 0, false},
        {"", nullptr, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const std::optional<ScannedItem> item = scan(QString::fromLatin1(c.code));
        // A null product id means the lookup must return nothing at all, not a line with zero
        // quantity.
        if (!c.productId) {
            EXPECT_FALSE(item.has_value());
            continue;
        }
        ASSERT_TRUE(item.has_value());
        EXPECT_EQ(item->product.id, QString::fromLatin1(c.productId));
        EXPECT_DOUBLE_EQ(item->quantity, c.quantity);
        EXPECT_EQ(item->scale.has_value(), c.scale);
    }
}

}  // namespace
}  // namespace savdix
