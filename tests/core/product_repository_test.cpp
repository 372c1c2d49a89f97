/*
 * Tests ProductRepository against a real AppDatabase file in a temporary test environment. Rows
 * are written with bench::ProductWriter or raw SQL inside db->run, and each repository call is
 * awaited before checking ids in order. The tests cover ranked text search, stock and category
 * filters, the list caps, barcode and PLU lookups, per-category counts, branch favorites ordered
 * by the test clock, and a step-count check that favorites are found without a catalog walk. They
 * also cover how rows with NULL or wrongly typed columns are read.
 */
#include "core/catalog/catalog_providers.h"
#include "core/catalog/product_repository.h"
#include "core/common/errors.h"
#include "support/catalog_generator.h"
#include "testkit/await.h"
#include "testkit/test_environment.h"

#include <SQLiteCpp/Statement.h>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace savdix {
namespace {

using testkit::await;

// A catalog row as a test states it; everything not named takes the record's default.
struct Row {
    const char* id;
    const char* name;
    // A null barcode, sku or category becomes an absent optional through text(); stock defaults to
    // 100 and tracking to on.
    const char* barcode = nullptr;
    const char* sku = nullptr;
    double stock = 100;
    bool tracked = true;
    const char* category = nullptr;
    // false writes the row as inactive, which every list and lookup below must skip.
    bool active = true;
};

// A null pointer gives nullopt; any other pointer, including an empty string, gives a UTF-8
// decoded text.
std::optional<QString> text(const char* value) {
    return value ? std::optional<QString>(QString::fromUtf8(value)) : std::nullopt;
}

class ProductRepositoryTest : public ::testing::Test {
protected:
    // Initializers use env.dir and env.clock, which works only because env is declared before db
    // and repo; the repository shares the test clock that favorites tests advance.
    ProductRepositoryTest()
        : db(std::make_shared<AppDatabase>(env.dir.file(QString::fromLatin1(AppDatabase::fileName)))),
          repo(db, env.clock) {}

    void insert(const std::vector<Row>& rows) {
        // The rows are copied into the task because it runs on the database's worker; await blocks
        // until every row is written.
        await(db->run([rows](SQLite::Database& connection) {
            bench::ProductWriter writer(connection);
            for (const auto& row : rows) {
                Product p;
                p.id = QString::fromUtf8(row.id);
                p.name = QString::fromUtf8(row.name);
                p.barcode = text(row.barcode);
                p.sku = text(row.sku);
                p.stock = row.stock;
                p.trackStock = row.tracked;
                p.categoryId = text(row.category);
                writer.write(p, row.active);
            }
        }));
    }

    // Raw SQL for rows the writer cannot express, such as categories, NULL columns or wrongly
    // typed values.
    void exec(std::string sql) {
        await(db->run([sql](SQLite::Database& connection) { connection.exec(sql); }));
    }

    static std::vector<QString> ids(const std::vector<Product>& products) {
        std::vector<QString> result;
        for (const auto& p : products) {
            result.push_back(p.id);
        }
        return result;
    }

    static std::vector<QString> ids(std::initializer_list<const char*> list) {
        std::vector<QString> result;
        for (const char* id : list) {
            result.push_back(QString::fromLatin1(id));
        }
        return result;
    }

    // Keep this member first: members are built in declaration order and the constructor reads env
    // for db and repo.
    testkit::TestEnvironment env;
    std::shared_ptr<AppDatabase> db;
    ProductRepository repo;
};

// ---- ranked search -----------------------------------------------------------------------

class RankedSearchTest : public ProductRepositoryTest {
protected:
    // Each comment names the rank the row should reach for the text "1234". "off" would be an
    // exact barcode match but is inactive.
    void SetUp() override {
        insert({
            {"nameA", "1234 Olma"},                                 // name prefix
            {"barB", "Zefir", "1234"},                              // exact barcode
            {"skuC", "Yogurt", "4780000000017", "1234"},            // exact SKU
            {"barPrefD", "Xurmo", "12345678"},                      // barcode prefix
            {"skuPrefE", "Wafli", nullptr, "1234-9"},               // SKU prefix
            {"midF", "Non 1234 yangi"},                             // inside the name
            {"midG", "Anor", "9912340"},                            // inside the barcode
            {"off", "1234 Nofaol", "1234", nullptr, 100, true, nullptr, false},
            {"sutZ", "Sut Zarafshon"},
            {"sutB", "Sut Bahor"},
            {"qaymoq", "Qaymoqli sut"},
            {"none", "Non"},
        });
    }
};

struct RankCase {
    const char* label;
    const char* text;
    std::vector<QString> expected;
};

// For "1234" the order runs barB, skuC, barPrefD, skuPrefE, then nameA "1234 Olma", then the
// contained matches by name: midG "Anor" before midF "Non 1234 yangi". For "sut", "Sut Bahor"
// comes before "Sut Zarafshon" and "Qaymoqli sut" comes last.
TEST_F(RankedSearchTest, OrdersByRankThenByName) {
    const RankCase cases[] = {
        {"exact barcode, exact SKU, barcode prefix, SKU prefix, name prefix, then the rest by "
         "name; inactive never",
         "1234", ids({"barB", "skuC", "barPrefD", "skuPrefE", "nameA", "midG", "midF"})},
        {"name prefixes by name, then a name that only contains the text (any ASCII case)", "sut",
         ids({"sutB", "sutZ", "qaymoq"})},
        {"blanks and line breaks around the text are dropped", "  sut \n",
         ids({"sutB", "sutZ", "qaymoq"})},
        {"nothing matches", "kiwi", {}},
    };
    for (const auto& c : cases) {
        const QString query = QString::fromUtf8(c.text);
        // query with no category and the "all" filter must rank exactly as search does.
        EXPECT_EQ(ids(await(repo.query(std::nullopt, QStringLiteral("all"), query))), c.expected)
            << "query: " << c.label;
        EXPECT_EQ(ids(await(repo.search(query))), c.expected) << "search: " << c.label;
    }
}

// The list is written by name including "off", which is then removed, showing that blank-text
// lists also drop inactive rows.
TEST_F(RankedSearchTest, ABlankTextGivesThePlainListByName) {
    const auto expected = ids({"nameA", "off", "midG", "none", "midF", "qaymoq", "sutB", "sutZ",
                               "skuPrefE", "barPrefD", "skuC", "barB"});
    std::vector<QString> activeByName;
    for (const auto& id : expected) {
        if (id != QLatin1String("off")) {
            activeByName.push_back(id);
        }
    }
    EXPECT_EQ(ids(await(repo.query(std::nullopt, QStringLiteral("all"), QStringLiteral("  ")))),
              activeByName);
    // Blanks include tabs: " \t" counts as no text.
    EXPECT_EQ(ids(await(repo.search(QStringLiteral(" \t")))), activeByName);
    EXPECT_EQ(ids(await(repo.all())), activeByName);
}

// ---- filters -----------------------------------------------------------------------------

class FilterTest : public ProductRepositoryTest {
protected:
    void SetUp() override {
        // Stocks sit on the boundaries of the filters: 5 and 5.001 around the low limit, 0 and -2
        // for out, untracked rows at 0 and 3, and an inactive low row.
        insert({
            {"t5", "A sut 5", nullptr, nullptr, 5, true, "c1"},
            {"t5001", "B sut 5.001", nullptr, nullptr, 5.001, true, "c1"},
            {"t0", "C sut 0", nullptr, nullptr, 0, true, "c2"},
            {"tneg", "D sut -2", nullptr, nullptr, -2, true, "c1"},
            {"u0", "E sut untracked 0", nullptr, nullptr, 0, false, "c1"},
            {"u3", "F sut untracked 3", nullptr, nullptr, 3, false, "c1"},
            {"t100", "G non 100", nullptr, nullptr, 100, true, "c2"},
            {"t1", "H non 1", nullptr, nullptr, 1, true, "c1"},
            {"offLow", "I sut off", nullptr, nullptr, 2, true, "c1", false},
        });
    }
};

struct FilterCase {
    const char* label;
    std::optional<QString> category;
    const char* filter;
    const char* text;
    std::vector<QString> expected;
};

TEST_F(FilterTest, StockAndCategoryFiltersCombineWithTheSearch) {
    const std::optional<QString> c1 = QStringLiteral("c1");
    // low keeps tracked rows with 0 < stock <= 5, so t5 and t1 pass, t5001 is above the limit, t0
    // is not above zero and u3 is untracked. With c1 and "sut" only t5 remains, because t1 is "H
    // non 1"; a wrong argument binding would change that result.
    const FilterCase cases[] = {
        {"low: up to 5 inclusive, above 0, tracked only", std::nullopt, "low", "",
         ids({"t5", "t1"})},
        {"out: zero and negative, tracked only", std::nullopt, "out", "", ids({"t0", "tneg"})},
        {"all", std::nullopt, "all", "",
         ids({"t5", "t5001", "t0", "tneg", "u0", "u3", "t100", "t1"})},
        {"an unknown filter adds nothing", std::nullopt, "soon", "",
         ids({"t5", "t5001", "t0", "tneg", "u0", "u3", "t100", "t1"})},
        {"category", c1, "all", "", ids({"t5", "t5001", "tneg", "u0", "u3", "t1"})},
        {"category and out", c1, "out", "", ids({"tneg"})},
        {"category, low and a search (arguments bound in order)", c1, "low", "sut", ids({"t5"})},
        {"out and a search", std::nullopt, "out", "sut", ids({"t0", "tneg"})},
        {"category and a search", c1, "all", "non", ids({"t1"})},
        {"a category without products", QStringLiteral("c9"), "all", "", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ids(await(repo.query(c.category, QString::fromLatin1(c.filter),
                                       QString::fromLatin1(c.text)))),
                  c.expected)
            << c.label;
    }
}

TEST_F(ProductRepositoryTest, ListsAreCapped) {
    std::vector<Row> rows;
    std::vector<std::string> names;
    // Names and ids are built completely before any c_str pointer is taken, because push_back may
    // reallocate and move the strings that Row's pointers refer to.
    for (int i = 0; i < 350; ++i) {
        names.push_back("Sut " + std::to_string(1000 + i));
    }
    std::vector<std::string> idTexts;
    for (int i = 0; i < 350; ++i) {
        idTexts.push_back("p" + std::to_string(1000 + i));
    }
    for (int i = 0; i < 350; ++i) {
        rows.push_back({idTexts[i].c_str(), names[i].c_str()});
    }
    insert(rows);
    // query stops at 300 rows and search and all at 200, while count still reports all 350.
    EXPECT_EQ(await(repo.query(std::nullopt, QStringLiteral("all"), {})).size(), 300u);
    EXPECT_EQ(await(repo.query(std::nullopt, QStringLiteral("all"), QStringLiteral("sut"))).size(),
              300u);
    EXPECT_EQ(await(repo.search(QStringLiteral("sut"))).size(), 200u);
    EXPECT_EQ(await(repo.search({})).size(), 200u);
    EXPECT_EQ(await(repo.all()).size(), 200u);
    EXPECT_EQ(await(repo.count()), 350);
}

// ---- lookups -----------------------------------------------------------------------------

TEST_F(ProductRepositoryTest, FindByBarcodeMatchesTheActiveProductExactly) {
    insert({
        {"p1", "Sut", "4780000000017"},
        {"p2", "Eski sut", "4780000000024", nullptr, 1, true, nullptr, false},
    });
    struct Case {
        const char* code;
        std::optional<QString> expected;
    };
    // Only an exact code of an active product matches; no prefix match and no trimming.
    const Case cases[] = {
        {"4780000000017", QStringLiteral("p1")},
        {"4780000000024", std::nullopt},   // inactive
        {"478000000001", std::nullopt},    // a prefix is not the code
        {" 4780000000017", std::nullopt},  // callers trim
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto found = await(repo.findByBarcode(QString::fromLatin1(c.code)));
        EXPECT_EQ(found ? std::optional<QString>(found->id) : std::nullopt, c.expected) << c.code;
    }
}

TEST_F(ProductRepositoryTest, FindByPluTriesTheCodeWithAndWithoutLeadingZeros) {
    insert({
        {"sku42", "Olma", nullptr, "42"},
        {"bar0042", "Anor", "0042"},
        {"sku0077", "Uzum", nullptr, "0077"},
        {"bar0100", "Nok", "0100"},
        {"off", "Behi", nullptr, "0055", 1, true, nullptr, false},
    });
    struct Case {
        const char* plu;
        std::vector<QString> acceptable;  // any one of them; empty = none
    };
    // "0042" may match sku "42" with the zeros dropped or barcode "0042" exactly. "42" does not
    // gain zeros, so "77" misses sku "0077". "0100" drops only to "100", and "0055" belongs to an
    // inactive product.
    const Case cases[] = {
        {"0042", ids({"sku42", "bar0042"})},
        {"42", ids({"sku42"})},
        {"0077", ids({"sku0077"})},
        {"77", {}},
        {"0100", ids({"bar0100"})},  // only the leading zeros go
        {"0055", {}},
    };
    for (const auto& c : cases) {
        const auto found = await(repo.findByPlu(QString::fromLatin1(c.plu)));
        if (c.acceptable.empty()) {
            EXPECT_FALSE(found) << c.plu;
        } else {
            ASSERT_TRUE(found) << c.plu;
            EXPECT_NE(std::find(c.acceptable.begin(), c.acceptable.end(), found->id),
                      c.acceptable.end())
                << c.plu << " gave " << found->id.toStdString();
        }
    }
}

// ---- categories --------------------------------------------------------------------------

TEST_F(ProductRepositoryTest, CategoriesOfAnEmptyCatalogAreAllZero) {
    // Inserted as c2 then c1, yet the expected list puts c1 first after the leading "Barchasi"
    // total, which has no id.
    exec("INSERT INTO categories (id, name) VALUES ('c2', 'Sut'), ('c1', 'Ichimliklar')");
    const std::vector<CategoryCount> expected = {
        {std::nullopt, QStringLiteral("Barchasi"), 0},
        {QStringLiteral("c1"), QStringLiteral("Ichimliklar"), 0},
        {QStringLiteral("c2"), QStringLiteral("Sut"), 0},
    };
    EXPECT_EQ(await(repo.categories()), expected);
}

// The total counts the five active products, including e with no category and f with an unknown
// one; c1 counts a and b but not the inactive d, and c3 shows 0.
TEST_F(ProductRepositoryTest, CategoriesCountActiveProductsAndTheTotalCountsEveryone) {
    exec("INSERT INTO categories (id, name) VALUES ('c2', 'Sut'), ('c1', 'Ichimliklar'), "
         "('c3', 'Yangi')");
    insert({
        {"a", "Suv", nullptr, nullptr, 1, true, "c1"},
        {"b", "Sharbat", nullptr, nullptr, 1, true, "c1"},
        {"c", "Sut", nullptr, nullptr, 1, true, "c2"},
        {"d", "Kompot", nullptr, nullptr, 1, true, "c1", false},  // inactive: nowhere
        {"e", "Paket"},                                          // no category: total only
        {"f", "Sham", nullptr, nullptr, 1, true, "gone"},         // unknown category: total only
    });
    const std::vector<CategoryCount> expected = {
        {std::nullopt, QStringLiteral("Barchasi"), 5},
        {QStringLiteral("c1"), QStringLiteral("Ichimliklar"), 2},
        {QStringLiteral("c2"), QStringLiteral("Sut"), 1},
        {QStringLiteral("c3"), QStringLiteral("Yangi"), 0},
    };
    EXPECT_EQ(await(repo.categories()), expected);
    EXPECT_EQ(await(repo.count()), 5);
}

// ---- favorites ---------------------------------------------------------------------------

TEST_F(ProductRepositoryTest, FavoritesBelongToOneBranchAtATimeNewestFirst) {
    insert({{"x", "Olma"}, {"y", "Anor"}, {"z", "Uzum"}, {"off", "Behi", nullptr, nullptr, 1,
                                                          true, nullptr, false}});
    const auto a = std::optional<QString>(QStringLiteral("A"));
    const auto b = std::optional<QString>(QStringLiteral("B"));
    const auto add = [&](const char* id, std::optional<QString> branch) {
        // A one-second step before each add gives every favorite a distinct creation time, so
        // newest-first order is decided.
        env.clock->advance(std::chrono::seconds(1));
        await(repo.addFavorite(QString::fromLatin1(id), branch));
    };
    add("x", a);
    add("y", b);
    add("z", std::nullopt);
    add("off", a);

    // Branch A sees its own favorites plus those saved with no branch, newest first; the inactive
    // "off" never shows.
    EXPECT_EQ(ids(await(repo.favorites(a))), ids({"z", "x"}));
    EXPECT_EQ(ids(await(repo.favorites(b))), ids({"z", "y"}));
    // No branch gives every active favorite, whichever branch it was saved for.
    EXPECT_EQ(ids(await(repo.favorites(std::nullopt))), ids({"z", "y", "x"}));

    // Adding x again for B moves it off A and renews its time, so x becomes newest in B.
    add("x", b);  // moves it
    EXPECT_EQ(ids(await(repo.favorites(a))), ids({"z"}));
    EXPECT_EQ(ids(await(repo.favorites(b))), ids({"x", "z", "y"}));

    // Removal applies across branches: z leaves both A and the list with no branch.
    await(repo.removeFavorite(QStringLiteral("z")));
    EXPECT_EQ(ids(await(repo.favorites(a))), ids({}));
    EXPECT_EQ(ids(await(repo.favorites(std::nullopt))), ids({"x", "y"}));
}

// The screen reads the favorites whenever it opens or the catalog changes, on the worker that
// scans wait for: the read must look up the few favorites, not walk the catalog to find them.
TEST_F(ProductRepositoryTest, FavoritesAreReadWithoutWalkingTheCatalog) {
    await(db->run([](SQLite::Database& connection) {
        bench::writeCatalog(connection, bench::CatalogGenerator(7), 3000);
    }));
    await(repo.addFavorite(QStringLiteral("p0000011"), std::nullopt));
    await(repo.addFavorite(QStringLiteral("p0002900"), std::nullopt));
    // Steps of SQLite's machine while the favorites are read: a walk over 3,000 products takes
    // tens of thousands, two lookups a few hundred.
    static int steps = 0;
    const auto countSteps = [](bool on) {
        return [on](SQLite::Database& connection) {
            steps = 0;
            // With N = 1 SQLite calls the handler every virtual-machine step; returning 0 never
            // interrupts the query, and N = 0 removes the handler.
            sqlite3_progress_handler(
                connection.getHandle(), on ? 1 : 0,
                [](void*) {
                    ++steps;
                    return 0;
                },
                nullptr);
        };
    };
    await(db->run(countSteps(true)));
    // Reads for branch "b1"; the two favorites were saved with no branch, so both appear.
    const auto found = await(repo.favorites(QStringLiteral("b1")));
    const int taken = steps;
    await(db->run(countSteps(false)));
    EXPECT_EQ(found.size(), 2u);
    // Fewer than 3,000 steps shows the read did not visit every product row.
    EXPECT_LT(taken, 3000);
}

TEST_F(ProductRepositoryTest, AFavoriteIsStampedWithLocalTimeWithoutAZone) {
    insert({{"x", "Olma"}});
    await(repo.addFavorite(QStringLiteral("x"), std::nullopt));
    const auto stamp = await(db->run([](SQLite::Database& connection) {
        return connection.execAndGet("SELECT created_at FROM favorites").getString();
    }));
    // Compared with the test clock's local ISO text, so the stored stamp carries no zone suffix.
    EXPECT_EQ(QString::fromStdString(stamp), env.clock->localIsoNow());
}

// ---- rows that do not match the record -------------------------------------------------

TEST_F(ProductRepositoryTest, RowsReadThroughTheRecordRules) {
    // NULL in vat_rate, track_stock and unit must read as the record defaults 12, true and "pcs",
    // as Product::fromMap gives.
    exec("INSERT INTO products (id, name, vat_rate, track_stock, unit, selling_price) "
         "VALUES ('old', 'Eski', NULL, NULL, NULL, 15000)");
    const auto all = await(repo.all());
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].vatRate, 12);
    EXPECT_TRUE(all[0].trackStock);
    EXPECT_EQ(all[0].unit, "pcs");
    EXPECT_EQ(all[0].sellingPrice, 15000.0);
}

TEST_F(ProductRepositoryTest, ARowOfTheWrongTypeIsAFormatErrorNotACrash) {
    // Text where selling_price expects a number; both list paths throw FormatError.
    exec("INSERT INTO products (id, name, selling_price) VALUES ('bad', 'Buzuq', 'arzon')");
    EXPECT_THROW(await(repo.all()), FormatError);
    EXPECT_THROW(await(repo.query(std::nullopt, QStringLiteral("all"), QStringLiteral("buz"))),
                 FormatError);
    // The database itself is unharmed and still answers.
    EXPECT_EQ(await(repo.count()), 1);
}

TEST(ProductRepoProvider, IsBuiltOnceOnTheSharedDatabase) {
    testkit::TestEnvironment env;
    auto container = env.makeContainer();
    // Two reads from one container must return the same repository pointer; a fresh environment's
    // database is empty.
    const auto repo = container->read(productRepoProvider);
    EXPECT_EQ(container->read(productRepoProvider), repo);
    EXPECT_EQ(await(repo->count()), 0);
}

}  // namespace
}  // namespace savdix
