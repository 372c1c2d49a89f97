/*
 * Tests the mapping between Product and its JSON form. Product::fromMap gives absent or null
 * members the defaults: unit "pcs", VAT 12, stock tracking on, and zero or empty for the rest. It
 * reads any numeric kind as a real and throws FormatError when the input is not an object, an id
 * or name is missing, or a member has the wrong type. track_stock is on for 1, true or null, while
 * is_weighted accepts only integers and counts only 1 as on. toMap writes fifteen members in a
 * fixed order, with flags as 0 or 1 and numbers as reals, and the result reads back to an equal
 * Product, also after being dumped to text and parsed.
 */
#include "core/common/errors.h"
#include "core/models/product.h"

#include <gtest/gtest.h>

#include <functional>

namespace savdix {
namespace {

using Json = nlohmann::ordered_json;

// Only id and name are required, so this is the smallest map fromMap accepts.
Json minimal() {
    return Json{{"id", "p1"}, {"name", "Olma"}};
}

// The map arrives by value, so each call changes a copy and the caller's map stays as it was.
Json with(Json map, const char* key, Json value) {
    map[key] = std::move(value);
    return map;
}

TEST(ProductFromMap, AbsentAndNullMembersTakeTheDefaults) {
    Json allNull = minimal();
    for (const char* key : {"barcode", "sku", "mxik", "unit", "is_weighted", "selling_price",
                            "discount_percent", "cost_price", "vat_rate", "stock", "track_stock",
                            "category_id", "image_url"}) {
        allNull[key] = nullptr;
    }
    // An absent member and a member set to null must give the same defaults.
    for (const Json& map : {minimal(), allNull}) {
        const Product p = Product::fromMap(map);
        EXPECT_EQ(p.id, "p1");
        EXPECT_EQ(p.name, "Olma");
        EXPECT_FALSE(p.barcode || p.sku || p.mxik || p.categoryId || p.imageUrl);
        EXPECT_EQ(p.unit, "pcs");
        EXPECT_FALSE(p.isWeighted);
        EXPECT_EQ(p.sellingPrice, 0);
        EXPECT_EQ(p.discountPercent, 0);
        EXPECT_EQ(p.costPrice, 0);
        EXPECT_EQ(p.vatRate, 12);
        EXPECT_EQ(p.stock, 0);
        EXPECT_TRUE(p.trackStock);
    }
}

struct FlagCase {
    const char* label;
    Json value;
    bool expected;
};

TEST(ProductFromMap, TrackStockIsTrueForOneForTrueAndWhenMissing) {
    // Text "1" and integer 2 give false rather than an error, unlike is_weighted, where a text
    // value throws.
    const FlagCase cases[] = {
        {"integer 1", 1, true},       {"boolean true", true, true}, {"null", nullptr, true},
        {"integer 0", 0, false},      {"boolean false", false, false},
        {"integer 2", 2, false},      {"text \"1\"", "1", false},   {"negative", -1, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Product::fromMap(with(minimal(), "track_stock", c.value)).trackStock, c.expected)
            << c.label;
    }
}

TEST(ProductFromMap, IsWeightedIsTrueOnlyForTheIntegerOne) {
    // null gives false, but a boolean, real or text is refused outright by the bad-type cases
    // below.
    const FlagCase cases[] = {
        {"integer 1", 1, true},
        {"integer 0", 0, false},
        {"integer 2", 2, false},
        {"null", nullptr, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Product::fromMap(with(minimal(), "is_weighted", c.value)).isWeighted, c.expected)
            << c.label;
    }
}

TEST(ProductFromMap, NumbersOfEitherKindBecomeReals) {
    Json map = minimal();
    map["selling_price"] = 12000;          // integer, as a database row may hold it
    map["discount_percent"] = 7.5;
    map["cost_price"] = 9000u;             // unsigned, as a JSON parser may give it
    map["vat_rate"] = 0;
    map["stock"] = -2.25;
    const Product p = Product::fromMap(map);
    EXPECT_EQ(p.sellingPrice, 12000.0);
    EXPECT_EQ(p.discountPercent, 7.5);
    EXPECT_EQ(p.costPrice, 9000.0);
    // A zero VAT rate stays 0 and does not fall back to the default 12.
    EXPECT_EQ(p.vatRate, 0.0);  // zero is a value, not "absent"
    EXPECT_EQ(p.stock, -2.25);
}

struct BadCase {
    const char* label;
    Json map;
};

TEST(ProductFromMap, AWrongTypeIsAFormatError) {
    // Each map differs from a valid one in a single member's type, so the throw can only come from
    // that member.
    const BadCase cases[] = {
        {"not an object", Json::array({1, 2})},
        {"id missing", Json{{"name", "Olma"}}},
        {"name null", with(minimal(), "name", nullptr)},
        {"id a number", with(minimal(), "id", 17)},
        {"barcode a number", with(minimal(), "barcode", 4780000000017)},
        {"unit a number", with(minimal(), "unit", 1)},
        {"image_url an object", with(minimal(), "image_url", Json::object())},
        {"is_weighted a boolean", with(minimal(), "is_weighted", true)},
        {"is_weighted a real", with(minimal(), "is_weighted", 1.0)},
        {"is_weighted a text", with(minimal(), "is_weighted", "1")},
        {"selling_price a text", with(minimal(), "selling_price", "12000")},
        {"stock a boolean", with(minimal(), "stock", true)},
        {"vat_rate an array", with(minimal(), "vat_rate", Json::array())},
        {"sku binary", with(minimal(), "sku", Json::binary({1, 2}))},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(Product::fromMap(c.map), FormatError) << c.label;
    }
}

// Every member differs from its default, including a VAT of 0, stock tracking off, weighted on,
// negative stock and a non-ASCII name, so a member missed by toMap or fromMap cannot pass unseen.
Product full() {
    Product p;
    p.id = QStringLiteral("p-42");
    p.name = QStringLiteral("Oʻrik Sariyogʻ «Баҳор» 1 kg");
    p.barcode = QStringLiteral("4780000000017");
    p.sku = QStringLiteral("0042");
    p.mxik = QStringLiteral("01001001001001001");
    p.unit = QStringLiteral("kg");
    p.isWeighted = true;
    p.sellingPrice = 12000;
    p.discountPercent = 12.5;
    p.costPrice = 9500.5;
    p.vatRate = 0;
    p.stock = -3.75;
    p.trackStock = false;
    p.categoryId = QStringLiteral("cat-1");
    p.imageUrl = QStringLiteral("https://img.example/p.jpg");
    return p;
}

TEST(ProductToMap, WritesFifteenMembersInOrderWithFlagsAsIntegersAndRealsAsReals) {
    // ordered_json keeps insertion order, so this text pins the member order; 12000 prints as
    // 12000.0 because it is written as a real.
    EXPECT_EQ(full().toMap().dump(),
              R"({"id":"p-42","name":"Oʻrik Sariyogʻ «Баҳор» 1 kg","barcode":"4780000000017",)"
              R"("sku":"0042","mxik":"01001001001001001","unit":"kg","is_weighted":1,)"
              R"("selling_price":12000.0,"discount_percent":12.5,"cost_price":9500.5,)"
              R"("vat_rate":0.0,"stock":-3.75,"track_stock":0,"category_id":"cat-1",)"
              R"("image_url":"https://img.example/p.jpg"})");
    Product sparse;
    sparse.id = QStringLiteral("p1");
    sparse.name = QStringLiteral("Non");
    // Absent optionals are written as null rather than left out, so the map always has all fifteen
    // members.
    EXPECT_EQ(sparse.toMap().dump(),
              R"({"id":"p1","name":"Non","barcode":null,"sku":null,"mxik":null,"unit":"pcs",)"
              R"("is_weighted":0,"selling_price":0.0,"discount_percent":0.0,"cost_price":0.0,)"
              R"("vat_rate":12.0,"stock":0.0,"track_stock":1,"category_id":null,"image_url":null})");
}

TEST(ProductToMap, ReadsBackToTheSameRecordAlsoThroughStoredText) {
    Product sparse;
    sparse.id = QStringLiteral("p1");
    sparse.name = QStringLiteral("Non");
    for (const Product& p : {full(), sparse}) {
        // Reading back toMap's output must give an equal record, both from the map directly and
        // after a dump and parse.
        EXPECT_EQ(Product::fromMap(p.toMap()), p);
        // A parked cart stores the map as text and parses it again later.
        EXPECT_EQ(Product::fromMap(Json::parse(p.toMap().dump())), p);
    }
}

}  // namespace
}  // namespace savdix
