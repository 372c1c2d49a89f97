/*
 * Checks ParkedCart, a held cart with an id, label, creation time and lines, and ParkRepository,
 * which keeps each user's held carts as one JSON list in the database's key-value table. The
 * record tests cover totals and item counts, JSON key order and round trip, defaults for absent or
 * null members, and which shapes throw FormatError. The repository tests run on the selling
 * database fixture. They cover newest-first order, removal of every entry with an id, separation
 * between users, an empty user id storing nothing, and an unreadable stored list making all, add
 * and remove throw while the stored text stays unchanged.
 */
#include "core/common/errors.h"
#include "core/models/parked_cart.h"
#include "core/pos/park_repository.h"
#include "selling_fixture.h"

#include <gtest/gtest.h>

namespace savdix {
namespace {

using Json = nlohmann::ordered_json;
using testkit::await;
using testkit::makeProduct;

// The cart has two lines: 2 units of a product at 1000, and a product built as weighed at 20000,
// with quantity 0.35 and a held discount of 700.
ParkedCart heldCart(const QString& id, const QString& label) {
    ParkedCart cart;
    cart.id = id;
    cart.label = label;
    cart.createdAt = QStringLiteral("2026-03-14T14:05:09.120");
    cart.lines = {CartLine{makeProduct(QStringLiteral("a"), 1000), 2, 0},
                  CartLine{makeProduct(QStringLiteral("w"), 20000, 5, true, 10), 0.35, 700}};
    return cart;
}

// With the discount cleared, the total is 2*1000 + 0.35*20000 = 9000. The 0.35 weighed line counts
// as one item, so the item count is 2 + 1 = 3.
TEST(ParkedCartRecord, TotalAndItemCountRoundWeighedLinesUp) {
    ParkedCart cart = heldCart(QStringLiteral("c"), QStringLiteral("Mijoz 1"));
    cart.lines[1].discount = 0;
    EXPECT_DOUBLE_EQ(cart.total(), 9000);
    EXPECT_EQ(cart.itemCount(), 3);
}

TEST(ParkedCartRecord, JsonRoundTripKeepsProductQuantityAndHeldDiscount) {
    const ParkedCart cart = heldCart(QStringLiteral("c-1"), QStringLiteral("Anvar"));
    const Json json = cart.toJson();
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "label", "created_at", "lines"}));
    const Json& line = json["lines"][1];
    // Each line object is the product's own map followed by quantity and discount, 17 keys in all,
    // with discount last.
    EXPECT_EQ(line.size(), 17u);  // the product's fifteen members, then quantity and discount
    EXPECT_EQ(std::prev(line.end()).key(), "discount");
    // Dumping to text and parsing back must give an equal cart, so no member may be lost or
    // changed along the way.
    EXPECT_EQ(ParkedCart::fromJson(Json::parse(json.dump())), cart);
}

// Absent or null cart members default to the label "Mijoz", an empty creation time and no lines,
// and a numeric id becomes its decimal text. A line whose quantity or discount is missing or null
// gets quantity 1 and discount 0.
TEST(ParkedCartRecord, AbsentOrNullMembersTakeTheirDefaults) {
    const Json product = makeProduct(QStringLiteral("a"), 1000).toMap();
    Json bareLine = product;
    Json nullLine = product;
    nullLine["quantity"] = nullptr;
    nullLine["discount"] = nullptr;

    struct Case {
        const char* what;
        Json json;
        QString id;
        QString label;
        QString createdAt;
        size_t lines;
    };
    const Case cases[] = {
        {"all absent", Json{{"id", "x"}}, "x", "Mijoz", "", 0},
        {"nulls", Json{{"id", "x"}, {"label", nullptr}, {"created_at", nullptr}, {"lines", nullptr}},
         "x", "Mijoz", "", 0},
        {"numeric id", Json{{"id", 42}, {"label", "Kamola"}}, "42", "Kamola", "", 0},
        {"line without quantity", Json{{"id", "x"}, {"lines", Json::array({bareLine, nullLine})}},
         "x", "Mijoz", "", 2},
    };
    for (const auto& test : cases) {
        const ParkedCart cart = ParkedCart::fromJson(test.json);
        EXPECT_EQ(cart.id, test.id) << test.what;
        EXPECT_EQ(cart.label, test.label) << test.what;
        EXPECT_EQ(cart.createdAt, test.createdAt) << test.what;
        ASSERT_EQ(cart.lines.size(), test.lines) << test.what;
        for (const auto& line : cart.lines) {
            EXPECT_DOUBLE_EQ(line.quantity, 1) << test.what;
            EXPECT_DOUBLE_EQ(line.discount, 0) << test.what;
        }
    }
}

// Each case must throw FormatError: a top-level array, lines that is not an array, a non-string
// label, a line lacking the product's id, and a quantity given as a string.
TEST(ParkedCartRecord, WrongShapesAreFormatErrors) {
    const Json product = makeProduct(QStringLiteral("a"), 1000).toMap();
    Json textQuantity = product;
    textQuantity["quantity"] = "2";
    const Json cases[] = {
        Json::array(),
        Json{{"id", "x"}, {"lines", "none"}},
        Json{{"id", "x"}, {"label", 5}},
        Json{{"id", "x"}, {"lines", Json::array({Json{{"quantity", 1}}})}},  // no product id
        Json{{"id", "x"}, {"lines", Json::array({textQuantity})}},
    };
    for (const auto& json : cases) {
        EXPECT_THROW(ParkedCart::fromJson(json), FormatError) << json.dump();
    }
}

class ParkRepositoryTest : public testkit::SellingDbTest {
protected:
    // The repository works on the fixture's database handle.
    ParkRepositoryTest() : parks(db) {}

    // Collects the labels of a user's held carts in the order that all returns them.
    QStringList labels(const QString& userId) {
        QStringList result;
        for (const auto& cart : await(parks.all(userId))) {
            result << cart.label;
        }
        return result;
    }

    ParkRepository parks;
};

// add puts a cart at the front even when its id already exists, so the list can hold two c-1
// entries. remove drops every entry with that id and leaves the list as it was for an unknown id.
TEST_F(ParkRepositoryTest, NewestHeldCartComesFirstAndRemovalTakesEveryCopy) {
    const QString user = QStringLiteral("u-1");
    EXPECT_TRUE(await(parks.all(user)).empty());
    await(parks.add(heldCart(QStringLiteral("c-1"), QStringLiteral("Mijoz 1")), user));
    await(parks.add(heldCart(QStringLiteral("c-2"), QStringLiteral("Mijoz 2")), user));
    await(parks.add(heldCart(QStringLiteral("c-1"), QStringLiteral("Mijoz 1 again")), user));
    EXPECT_EQ(labels(user), QStringList({"Mijoz 1 again", "Mijoz 2", "Mijoz 1"}));
    EXPECT_EQ(await(parks.all(user)).at(1), heldCart(QStringLiteral("c-2"), QStringLiteral("Mijoz 2")));

    await(parks.remove(QStringLiteral("c-1"), user));
    EXPECT_EQ(labels(user), QStringList({"Mijoz 2"}));
    await(parks.remove(QStringLiteral("unknown"), user));
    EXPECT_EQ(labels(user), QStringList({"Mijoz 2"}));
}

// Carts are kept under "parked_carts_" plus the user id. For an empty user id, add stores nothing
// and all returns no carts, and removing with an empty user id leaves other users' lists alone.
TEST_F(ParkRepositoryTest, EachUserSeesOnlyTheirOwnCartsAndAnEmptyUserNone) {
    await(parks.add(heldCart(QStringLiteral("c-1"), QStringLiteral("Anvar")), QStringLiteral("u-1")));
    await(parks.add(heldCart(QStringLiteral("c-2"), QStringLiteral("Kamola")), QStringLiteral("u-2")));
    await(parks.add(heldCart(QStringLiteral("c-3"), QStringLiteral("Nobody")), QString()));
    await(parks.remove(QStringLiteral("c-1"), QString()));

    EXPECT_EQ(labels(QStringLiteral("u-1")), QStringList({"Anvar"}));
    EXPECT_EQ(labels(QStringLiteral("u-2")), QStringList({"Kamola"}));
    EXPECT_TRUE(labels(QString()).isEmpty());
    // Nothing was written under the key that an empty user id would produce.
    EXPECT_FALSE(await(db->getKv(QStringLiteral("parked_carts_"))).has_value());
    EXPECT_TRUE(await(db->getKv(QStringLiteral("parked_carts_u-2")))->contains(QStringLiteral("Kamola")));
}

// Broken JSON, a value that is not a list, elements that are not objects, and 200,000 levels of
// nested brackets must each raise FormatError instead of crashing.
TEST_F(ParkRepositoryTest, AnUnreadableStoredListIsAnErrorAndStaysUntouched) {
    const QString user = QStringLiteral("u-1");
    struct Case {
        const char* what;
        const char* stored;
    };
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    const Case cases[] = {{"not JSON", "[{\"id\": \"c-1\""},
                          {"not a list", "{\"id\": \"c-1\"}"},
                          {"element not an object", "[1, 2]"},
                          {"nested 200,000 deep", deep.c_str()}};
    for (const auto& test : cases) {
        // add and remove read the stored list first, so they throw on the same text, and the check
        // below confirms they did not overwrite it.
        await(db->setKv(ParkRepository::key(user), QString::fromUtf8(test.stored)));
        EXPECT_THROW(await(parks.all(user)), FormatError) << test.what;
        EXPECT_THROW(await(parks.add(heldCart(QStringLiteral("c-2"), QStringLiteral("x")), user)),
                     FormatError)
            << test.what;
        EXPECT_THROW(await(parks.remove(QStringLiteral("c-1"), user)), FormatError) << test.what;
        EXPECT_EQ(await(db->getKv(ParkRepository::key(user))), QString::fromUtf8(test.stored))
            << test.what;
    }
    // An empty stored value is simply no carts.
    await(db->setKv(ParkRepository::key(user), QString()));
    // An empty stored string reads as an empty list, not as a parse error.
    EXPECT_TRUE(await(parks.all(user)).empty());
}

}  // namespace
}  // namespace savdix
