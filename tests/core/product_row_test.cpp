/*
 * Checks that productFromRow, which reads a row's columns directly, agrees with the reference path
 * that turns the row into JSON with rowToJson and then applies Product::fromMap. Each case is a
 * SELECT without a table, so every value keeps its literal type: integer, real, text, NULL or
 * blob. The two paths must give an equal Product, or FormatError with the same message text. Cases
 * cover complete rows, NULL and missing columns, integers where reals are expected, flag values
 * other than 0 and 1, empty and non-ASCII texts, and values of the wrong type.
 */
#include "core/catalog/product_row.h"
#include "core/common/errors.h"
#include "core/db/row_json.h"

#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <optional>
#include <string>
#include <variant>

namespace savdix {
namespace {

// A product's row read through the JSON object (the reference) and straight from the columns
// must give the same product, or the same error, for every kind of value a column can hold.
struct RowCase {
    const char* name;
    const char* columns;  // the SELECT list, over a table with no column types
};

// Cases such as number_id, text_price and blob_name give types Product::fromMap rejects, so both
// paths must fail the same way; the others must build equal products.
const RowCase rowCases[] = {
    {"complete", "'p1' AS id, 'Sut 1 l' AS name, '478' AS barcode, 'S-1' AS sku, '0402' AS mxik, "
                 "'l' AS unit, 0 AS is_weighted, 12000.5 AS selling_price, 15 AS discount_percent, "
                 "9000 AS cost_price, 12 AS vat_rate, 3.25 AS stock, 1 AS track_stock, "
                 "'c1' AS category_id, 'http://127.0.0.1/p1.png' AS image_url, 1 AS is_active"},
    {"nulls_take_defaults", "'p2' AS id, 'Non' AS name, NULL AS barcode, NULL AS sku, NULL AS mxik, "
                            "NULL AS unit, NULL AS is_weighted, NULL AS selling_price, "
                            "NULL AS discount_percent, NULL AS cost_price, NULL AS vat_rate, "
                            "NULL AS stock, NULL AS track_stock, NULL AS category_id, "
                            "NULL AS image_url"},
    {"columns_absent", "'p3' AS id, 'Choy' AS name"},
    {"integers_for_reals", "'p4' AS id, 'Un' AS name, 5000 AS selling_price, -3 AS stock"},
    {"weighted_and_untracked", "'p5' AS id, 'Olma' AS name, 'kg' AS unit, 1 AS is_weighted, "
                               "0 AS track_stock"},
    {"track_stock_other_number", "'p6' AS id, 'X' AS name, 2 AS track_stock"},
    {"track_stock_real_one", "'p7' AS id, 'X' AS name, 1.0 AS track_stock"},
    {"track_stock_text", "'p8' AS id, 'X' AS name, '1' AS track_stock"},
    {"empty_texts_stay", "'' AS id, '' AS name, '' AS barcode, '' AS unit"},
    {"unicode_name", "'p9' AS id, 'Qatiq «Oʻzbek» 0.5 л' AS name"},
    {"missing_id", "'Non' AS name"},
    {"null_name", "'p10' AS id, NULL AS name"},
    {"number_id", "42 AS id, 'Non' AS name"},
    {"number_barcode", "'p11' AS id, 'Non' AS name, 4780001 AS barcode"},
    {"blob_name", "'p12' AS id, x'00ff' AS name"},
    {"text_price", "'p13' AS id, 'Non' AS name, '5000' AS selling_price"},
    {"real_is_weighted", "'p14' AS id, 'Non' AS name, 1.0 AS is_weighted"},
    {"text_is_weighted", "'p15' AS id, 'Non' AS name, '1' AS is_weighted"},
};

using Outcome = std::variant<Product, std::string>;  // the product, or the error's text

// Catches only FormatError, so any other exception escapes and fails the test, and the error is
// kept as its message text.
template <typename Read>
Outcome outcomeOf(Read read) {
    try {
        return read();
    } catch (const FormatError& e) {
        return std::string(e.what());
    }
}

class ProductRowTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(ProductRowTest, ReadsAsTheJsonObjectOfTheRowDoes) {
    // An in-memory database is enough; the statement reads literals and touches no table.
    SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    SQLite::Statement row(db, std::string("SELECT ") + GetParam().columns);
    // A SELECT without FROM yields exactly one row; the ASSERT ensures the columns are readable
    // before both paths run.
    ASSERT_TRUE(row.executeStep());
    const Outcome expected = outcomeOf([&] { return Product::fromMap(rowToJson(row)); });
    const Outcome actual = outcomeOf([&] { return productFromRow(row); });
    // The variant compares equal only if both sides hold a Product that compares equal, or both
    // hold the same message text.
    EXPECT_EQ(actual, expected);
}

INSTANTIATE_TEST_SUITE_P(Values, ProductRowTest, ::testing::ValuesIn(rowCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace savdix
