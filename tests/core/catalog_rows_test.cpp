/*
 * Tests the functions that turn server JSON into catalog rows. serverOrigin cuts a configured API
 * base address down to the server, and imageAddress points image paths at that server. productRow
 * maps a product object member by member, with defaults for nulls, and isInactiveProduct reads the
 * active flag. Parameterised suites name each case through PrintTo and a name generator, so a
 * failure reports which input caused it. Wrongly typed members must raise FormatError.
 */
#include "core/catalog/catalog_rows.h"
#include "core/common/errors.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace savdix {
namespace {

using json = nlohmann::ordered_json;

struct OriginCase {
    const char* name;
    const char* baseUrl;
    const char* origin;
};

// Lets GoogleTest print the case by its name rather than its raw bytes.
void PrintTo(const OriginCase& c, std::ostream* os) { *os << c.name; }

class ServerOriginTest : public ::testing::TestWithParam<OriginCase> {};

// The origin is everything before the first path segment named api. Hosts that merely contain api
// are left alone, a deeper prefix such as /pos survives, and without such a segment the address is
// returned whole.
TEST_P(ServerOriginTest, CutsBeforeTheFirstApiOfThePath) {
    const OriginCase& c = GetParam();
    EXPECT_EQ(serverOrigin(QString::fromUtf8(c.baseUrl)), QString::fromUtf8(c.origin));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServerOriginTest,
    ::testing::Values(
        OriginCase{"plain", "https://shop.example/api/v1", "https://shop.example"},
        OriginCase{"host_starting_with_api", "https://api.shop.example/api/v1",
                   "https://api.shop.example"},
        OriginCase{"host_containing_api_after_a_dash", "http://my-api.example:8080/api/v1",
                   "http://my-api.example:8080"},
        OriginCase{"deeper_prefix_kept", "http://127.0.0.1:9000/pos/api/v1",
                   "http://127.0.0.1:9000/pos"},
        OriginCase{"no_api_keeps_everything", "https://shop.example/v1", "https://shop.example/v1"},
        OriginCase{"host_only", "https://api.example", "https://api.example"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ImageCase {
    const char* name;
    json imageUrl;
    std::optional<std::string> expected;
};

void PrintTo(const ImageCase& c, std::ostream* os) { *os << c.name; }

class ImageAddressTest : public ::testing::TestWithParam<ImageCase> {};

// Null or empty gives no address. A storage path is rebased onto the configured server even when
// it came with another host. Other absolute addresses are kept, and relative or rooted paths are
// joined to the server with a single slash.
TEST_P(ImageAddressTest, PointsPicturesAtTheConfiguredServer) {
    const ImageCase& c = GetParam();
    EXPECT_EQ(imageAddress(c.imageUrl, QStringLiteral("http://127.0.0.1:8000")), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImageAddressTest,
    ::testing::Values(
        ImageCase{"null", nullptr, std::nullopt},
        ImageCase{"empty", "", std::nullopt},
        ImageCase{"storage_with_slash", "/storage/p/1.png", "http://127.0.0.1:8000/storage/p/1.png"},
        ImageCase{"storage_without_slash", "storage/p/1.png",
                  "http://127.0.0.1:8000/storage/p/1.png"},
        ImageCase{"storage_on_another_host", "http://10.0.0.5:7114/storage/p/1.png",
                  "http://127.0.0.1:8000/storage/p/1.png"},
        ImageCase{"absolute_elsewhere_kept", "https://cdn.example/img/1.png",
                  "https://cdn.example/img/1.png"},
        ImageCase{"relative_path", "img/1.png", "http://127.0.0.1:8000/img/1.png"},
        ImageCase{"rooted_path", "/img/1.png", "http://127.0.0.1:8000/img/1.png"}),
    [](const auto& info) { return std::string(info.param.name); });

// A picture value that is not a string is a format error rather than being ignored.
TEST(ImageAddressShapeTest, RejectsAPictureThatIsNoText) {
    EXPECT_THROW(imageAddress(json(5), QStringLiteral("http://a")), FormatError);
}

// A product with every member set, so each test changes only what it checks.
json fullProduct() {
    return json{{"id", "p1"},
                {"name", "Non"},
                {"barcode", "4780000000017"},
                {"sku", "SKU-1"},
                {"mxik", "10101001001000000"},
                {"unit", "kg"},
                {"is_weighted", true},
                {"selling_price", 12000},
                {"discount_percent", 5.5},
                {"purchase_price", 9000.0},
                {"vat_rate", 0},
                {"stock", 3.25},
                {"track_stock", false},
                {"category_id", "c1"},
                {"image_url", "/storage/p1.png"},
                {"is_active", true}};
}

// Flags become 0 or 1 integers, the image path is resolved against the given server, and a
// vat_rate of 0 stays 0.
TEST(ProductRowTest, MapsEveryMember) {
    const ProductRow row = productRow(fullProduct(), QStringLiteral("http://s"));
    EXPECT_EQ(row.id, "p1");
    EXPECT_EQ(row.name, "Non");
    EXPECT_EQ(row.barcode, "4780000000017");
    EXPECT_EQ(row.sku, "SKU-1");
    EXPECT_EQ(row.mxik, "10101001001000000");
    EXPECT_EQ(row.unit, "kg");
    EXPECT_EQ(row.isWeighted, 1);
    EXPECT_DOUBLE_EQ(row.sellingPrice, 12000);
    EXPECT_DOUBLE_EQ(row.discountPercent, 5.5);
    EXPECT_DOUBLE_EQ(row.costPrice, 9000);
    EXPECT_DOUBLE_EQ(row.vatRate, 0) << "a zero rate is a rate, not a missing one";
    EXPECT_DOUBLE_EQ(row.stock, 3.25);
    EXPECT_EQ(row.trackStock, 0);
    EXPECT_EQ(row.categoryId, "c1");
    EXPECT_EQ(row.imageUrl, "http://s/storage/p1.png");
}

// Nulls fall back to defaults: no barcode or image, unit pcs, not weighed, zero prices and stock,
// VAT 12, and stock tracked.
TEST(ProductRowTest, NullsTakeTheDefaults) {
    json product = fullProduct();
    for (const char* name : {"barcode", "sku", "mxik", "unit", "is_weighted", "selling_price",
                             "discount_percent", "purchase_price", "vat_rate", "stock",
                             "track_stock", "category_id", "image_url"}) {
        product[name] = nullptr;
    }
    const ProductRow row = productRow(product, QStringLiteral("http://s"));
    EXPECT_EQ(row.barcode, std::nullopt);
    EXPECT_EQ(row.unit, "pcs");
    EXPECT_EQ(row.isWeighted, 0);
    EXPECT_DOUBLE_EQ(row.sellingPrice, 0);
    EXPECT_DOUBLE_EQ(row.costPrice, 0);
    EXPECT_DOUBLE_EQ(row.vatRate, 12);
    EXPECT_DOUBLE_EQ(row.stock, 0);
    EXPECT_EQ(row.trackStock, 1);
    EXPECT_EQ(row.imageUrl, std::nullopt);
}

struct FlagCase {
    const char* name;
    json value;
    int weighted;  // is_weighted given this value
    int tracked;   // track_stock given this value
    bool inactive; // is_active given this value
};

void PrintTo(const FlagCase& c, std::ostream* os) { *os << c.name; }

class ProductFlagTest : public ::testing::TestWithParam<FlagCase> {};

// Only true weighs, only false stops tracking, false and 0 deactivate.
TEST_P(ProductFlagTest, ReadsFlagsStrictly) {
    const FlagCase& c = GetParam();
    json product = fullProduct();
    // A discarded value marks the absent case: the three members are erased rather than set to it.
    if (c.value.is_discarded()) {
        product.erase("is_weighted");
        product.erase("track_stock");
        product.erase("is_active");
    } else {
        product["is_weighted"] = c.value;
        product["track_stock"] = c.value;
        product["is_active"] = c.value;
    }
    const ProductRow row = productRow(product, QStringLiteral("http://s"));
    EXPECT_EQ(row.isWeighted, c.weighted);
    EXPECT_EQ(row.trackStock, c.tracked);
    EXPECT_EQ(isInactiveProduct(product), c.inactive);
}

// Only booleans count for the weighing and tracking flags, so 1 weighs nothing and 0 or 0.0 still
// track stock. Null and absence leave a product not weighed, tracked and active.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProductFlagTest,
    ::testing::Values(FlagCase{"json_true", true, 1, 1, false},
                      FlagCase{"json_false", false, 0, 0, true},
                      FlagCase{"number_one", 1, 0, 1, false},
                      FlagCase{"number_zero", 0, 0, 1, true},
                      FlagCase{"float_zero", 0.0, 0, 1, true},
                      FlagCase{"null", nullptr, 0, 1, false},
                      FlagCase{"absent", json(json::value_t::discarded), 0, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadProductCase {
    const char* name;
    const char* member;
    json value;
};

void PrintTo(const BadProductCase& c, std::ostream* os) { *os << c.name; }

class BadProductTest : public ::testing::TestWithParam<BadProductCase> {};

// Each case sets one member to the wrong type or nulls a required one, and the mapping must throw
// rather than coerce. A price given as numeric text is refused too.
TEST_P(BadProductTest, FailsTheMapping) {
    const BadProductCase& c = GetParam();
    json product = fullProduct();
    product[c.member] = c.value;
    EXPECT_THROW(productRow(product, QStringLiteral("http://s")), FormatError);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadProductTest,
    ::testing::Values(BadProductCase{"price_as_text", "selling_price", "12000"},
                      BadProductCase{"stock_as_flag", "stock", true},
                      BadProductCase{"vat_as_object", "vat_rate", json::object()},
                      BadProductCase{"cost_as_text", "purchase_price", "9000"},
                      BadProductCase{"discount_as_list", "discount_percent", json::array()},
                      BadProductCase{"missing_id", "id", nullptr},
                      BadProductCase{"missing_name", "name", nullptr},
                      BadProductCase{"barcode_as_object", "barcode", json::object()}),
    [](const auto& info) { return std::string(info.param.name); });

// Numeric ids are accepted and turned into their decimal text, unlike numeric text given for
// number members.
TEST(ProductRowTest, KeepsNumericIdsAsText) {
    json product = fullProduct();
    product["id"] = 42;
    product["category_id"] = 7;
    const ProductRow row = productRow(product, QStringLiteral("http://s"));
    EXPECT_EQ(row.id, "42");
    EXPECT_EQ(row.categoryId, "7");
}

}  // namespace
}  // namespace savdix
