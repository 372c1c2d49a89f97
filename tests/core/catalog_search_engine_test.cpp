/*
 * Checks that the catalog search engine, built in the background from the database file, gives the
 * same rows in the same order as the SQL statements it stands beside. A generated catalog is
 * written through the database worker, the engine is polled until ready, and then each query,
 * filter and limit is run through both the engine and the SQL helpers on the same worker
 * connection. Further tests go through ProductRepository to check matching across case, scripts,
 * apostrophes and literal wildcards, category, count and PLU answers, and that the index follows
 * rows changed by CatalogSync downloads and by sales and refunds without being told.
 */
#include "core/catalog/catalog_search_engine.h"
#include "core/catalog/catalog_sync.h"
#include "core/catalog/product_repository.h"
#include "core/catalog/ranked_search.h"
#include "core/net/api_client.h"
#include "core/net/network_manager_factory.h"
#include "core/pos/sale_repository.h"
#include "selling_fixture.h"
#include "support/catalog_generator.h"
#include "testkit/await.h"
#include "testkit/scripted_server.h"
#include "testkit/test_environment.h"

#include <SQLiteCpp/Statement.h>

#include <QThread>

#include <SQLiteCpp/Transaction.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace savdix {
namespace {

using json = nlohmann::ordered_json;
using testkit::await;

// Waits until the engine's background build is in use; the database worker is asked each time,
// so the answer is the worker's own view.
void waitUntilReady(AppDatabase& db, const std::shared_ptr<CatalogSearchEngine>& engine) {
    // Up to 5000 polls with a 2 ms sleep between them, so the build gets at least about ten
    // seconds before the test fails.
    for (int attempt = 0; attempt < 5000; ++attempt) {
        if (await(db.run([engine](SQLite::Database& connection) { return engine->ready(connection); }))) {
            return;
        }
        QThread::msleep(2);
    }
    // FAIL records a fatal failure and returns from this helper only; the caller's following code
    // still runs.
    FAIL() << "the search index never became ready";
}

// Keeps the row order, so comparing two of these vectors checks ranking as well as membership.
std::vector<std::string> idsOf(const std::vector<json>& rows) {
    std::vector<std::string> ids;
    for (const auto& row : rows) {
        ids.push_back(row["id"].get<std::string>());
    }
    return ids;
}

// Same as the JSON overload, for the Product results of the engine and the repository.
std::vector<std::string> idsOf(const std::vector<Product>& products) {
    std::vector<std::string> ids;
    for (const auto& product : products) {
        ids.push_back(product.id.toStdString());
    }
    return ids;
}

// The engine's output is fixed by the standard, so a seed gives the same queries everywhere.
class Random {
public:
    explicit Random(std::uint64_t seed) : engine_(seed) {}
    // A plain modulo rather than a std distribution, whose output the standard leaves to each
    // library; bound must be above zero, and the result lies in [0, bound).
    std::size_t below(std::size_t bound) { return static_cast<std::size_t>(engine_() % bound); }

private:
    std::mt19937_64 engine_;
};

// Rejects any UTF-16 unit of 0x80 or above, surrogates included, and the two apostrophe-like
// marks.
bool plainAscii(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() >= 0x80 || c == QLatin1Char('\'') || c == QLatin1Char('`')) {
            return false;
        }
    }
    return true;
}

// A generated catalog cut down to what SQL's LIKE and the search keys agree on: names in plain
// ASCII without apostrophes. Every 40th product takes an earlier product's name, so runs of
// equal names (ordered by rowid) are cut by the limits too.
std::vector<Product> differentialCatalog(std::uint64_t seed, std::size_t size) {
    const bench::CatalogGenerator generator(seed);
    std::vector<Product> products;
    // Counts kept products, not generator indices, so rejected names do not shorten the catalog.
    for (std::size_t i = 0; products.size() < size; ++i) {
        Product p = generator.product(i);
        if (!plainAscii(p.name)) {
            continue;
        }
        // Fires when 39, 79, 119… products are kept; at 39 the new product takes the name of
        // products[13], one third of the way back.
        if (products.size() % 40 == 39) {
            p.name = products[products.size() / 3].name;
        }
        products.push_back(p);
    }
    return products;
}

// Each byte flips a coin independently; non-letters pass through unchanged. The unsigned char cast
// keeps toupper and tolower defined for bytes above 127.
std::string caseShuffled(const std::string& text, Random& random) {
    std::string out = text;
    for (char& c : out) {
        if (random.below(2) == 0) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        } else {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return out;
}

// start is in [0, size) and length in [1, min(maxLength, size - start)]; for a 7-byte name with
// start 5 the piece is 1 or 2 bytes long. Empty text gives "a" so the query list never gets an
// empty entry from here.
std::string fragment(const std::string& text, Random& random, std::size_t maxLength) {
    if (text.empty()) {
        return "a";
    }
    const std::size_t start = random.below(text.size());
    const std::size_t length = 1 + random.below(std::min(maxLength, text.size() - start));
    return text.substr(start, length);
}

std::string trimmed(const std::string& text) {
    return QString::fromStdString(text).trimmed().toStdString();
}

// ASCII queries without % or _: pieces of names in any case, pieces of barcodes and SKUs as
// stored, whole barcodes and SKUs as stored, and short letter pairs.
std::vector<std::string> queriesFor(const std::vector<Product>& products, Random& random) {
    // Fourteen fixed queries are followed by 25 random ones, so at most 39 reach the filter below.
    std::vector<std::string> queries{"s", "k", "4", "47", "478", "sut", "SUT", "Lazzat", "c0", "00",
                                     "zzzz", "1 l", "klassik", "non"};
    for (int i = 0; i < 25; ++i) {
        const Product& p = products[random.below(products.size())];
        // Five kinds of query, chosen evenly: a name piece with shuffled case, a barcode piece, an
        // SKU piece, a whole code, or two random lowercase letters.
        switch (random.below(5)) {
            case 0:
                queries.push_back(caseShuffled(fragment(p.name.toStdString(), random, 8), random));
                break;
            case 1:
                // Products without a barcode or SKU fall back to a fixed code, so every kind still
                // yields a query.
                queries.push_back(fragment(p.barcode.value_or(QStringLiteral("478")).toStdString(),
                                           random, 6));
                break;
            case 2:
                queries.push_back(fragment(p.sku.value_or(QStringLiteral("C01")).toStdString(),
                                           random, 6));
                break;
            case 3:
                // A nonzero draw picks the barcode, zero the SKU.
                queries.push_back((random.below(2) ? p.barcode : p.sku)
                                      .value_or(QStringLiteral("0001"))
                                      .toStdString());
                break;
            default:
                queries.push_back(std::string(1, static_cast<char>('a' + random.below(26))) +
                                  static_cast<char>('a' + random.below(26)));
        }
    }
    // Trimming can leave a fragment empty, e.g. a single space; such queries and any containing
    // the LIKE wildcards % or _ are dropped.
    std::vector<std::string> usable;
    for (const auto& query : queries) {
        const std::string text = trimmed(query);
        if (!text.empty() && text.find_first_of("%_") == std::string::npos) {
            usable.push_back(text);
        }
    }
    return usable;
}

class CatalogSearchEngineTest : public ::testing::Test {
protected:
    // The database lives in a file in the test environment's directory, so the engine can open it
    // again by path.
    CatalogSearchEngineTest()
        : db(std::make_shared<AppDatabase>(env.dir.file(QString::fromLatin1(AppDatabase::fileName)))) {}

    // With `someInactive`, every 97th product is written inactive.
    void write(const std::vector<Product>& products, bool someInactive = true) {
        // All rows go in one transaction; with someInactive the indices 5, 102, 199 … are written
        // inactive.
        await(db->run([products, someInactive](SQLite::Database& connection) {
            SQLite::Transaction transaction(connection);
            bench::ProductWriter writer(connection);
            for (std::size_t i = 0; i < products.size(); ++i) {
                writer.write(products[i], !someInactive || i % 97 != 5);
            }
            transaction.commit();
        }));
    }

    void exec(const std::string& sql) {
        await(db->run([sql](SQLite::Database& connection) { connection.exec(sql); }));
    }

    // The engine gets only the file path, not the worker's connection; tests that need it ready
    // use startEngine.
    std::shared_ptr<CatalogSearchEngine> newEngine() {
        return std::make_shared<CatalogSearchEngine>(db->filePath().toStdString());
    }

    std::shared_ptr<CatalogSearchEngine> startEngine() {
        auto engine = newEngine();
        waitUntilReady(*db, engine);
        return engine;
    }

    // Every query with every filter and limit: the engine must give the rows of the SQL
    // statement in its order. Returns the number of comparisons made.
    int compareWithSql(const std::shared_ptr<CatalogSearchEngine>& engine,
                       const std::vector<std::string>& queries) {
        // Six filters in all: none, one category, out of stock, low stock, category with low stock
        // together, and a category that matches no row.
        std::vector<CatalogFilter> filters(4);
        filters[1].categoryId = "cat-01";
        filters[2].stock = StockFilter::out;
        filters[3].stock = StockFilter::low;
        CatalogFilter both;
        both.categoryId = "cat-04";
        both.stock = StockFilter::low;
        filters.push_back(both);
        CatalogFilter unknown;
        unknown.categoryId = "no-such-category";
        filters.push_back(unknown);

        int compared = 0;
        // The returned count covers search comparisons only; with 30 usable queries it is 6
        // filters × 3 limits × 30 = 540, which clears the caller's threshold of 500.
        for (const auto& filter : filters) {
            // One job per filter keeps each within the await's time limit on a busy machine.
            compared += await(db->run([engine, queries, filter](SQLite::Database& connection) {
                int count = 0;
                for (const int limit :
                     {7, ProductRepository::pickerLimit, ProductRepository::listLimit}) {
                    std::vector<std::string> conditions;
                    std::vector<std::string> arguments;
                    // conditions and arguments receive the filter's SQL pieces for
                    // rankedSearchRows; they are rebuilt for each limit.
                    appendFilterSql(filter, conditions, arguments);
                    // The query-less listing is checked against listedRows before the searches.
                    const auto listed = engine->list(connection, filter, limit);
                    EXPECT_TRUE(listed.has_value());
                    EXPECT_EQ(idsOf(*listed), idsOf(listedRows(connection, filter, limit)))
                        << "list, limit " << limit;
                    for (const auto& query : queries) {
                        const auto found = engine->search(connection, query, filter, limit);
                        EXPECT_TRUE(found.has_value());
                        const auto expected = idsOf(
                            rankedSearchRows(connection, query, limit, conditions, arguments));
                        EXPECT_EQ(idsOf(*found), expected)
                            << "query \"" << query << "\", limit " << limit << ", category "
                            << filter.categoryId.value_or("-") << ", stock "
                            << static_cast<int>(filter.stock);
                        ++count;
                    }
                }
                return count;
            }), std::chrono::seconds(300));
        }
        return compared;
    }

    testkit::TestEnvironment env;
    std::shared_ptr<AppDatabase> db;
};

TEST_F(CatalogSearchEngineTest, GivesTheRowsOfTheSqlStatementOnGeneratedCatalogs) {
    // SCOPED_TRACE tags every failure with the seed, so a failing catalog can be generated again.
    for (const std::uint64_t seed : {20260314ull, 7ull, 99991ull}) {
        SCOPED_TRACE(seed);
        const auto products = differentialCatalog(seed, 1200);
        write(products);
        const auto engine = startEngine();
        Random random(seed);
        const auto queries = queriesFor(products, random);

        EXPECT_GT(compareWithSql(engine, queries), 500);

        // The same after the catalog changed under the built index: renamed and recoded
        // products (which move to the index's tail), rewritten rows (new rowids, same keys),
        // stock changes, deactivations and deletions.
        exec("UPDATE products SET name = 'Sut ' || name WHERE rowid % 50 = 3");
        exec("UPDATE products SET sku = 'SUT-' || rowid WHERE rowid % 70 = 4");
        exec("UPDATE products SET stock = 0 WHERE rowid % 13 = 1");
        exec("UPDATE products SET stock = 4.5 WHERE rowid % 17 = 2");
        exec("UPDATE products SET is_active = 0 WHERE rowid % 31 = 6");
        exec("UPDATE products SET category_id = 'cat-01' WHERE rowid % 23 = 7");
        exec("DELETE FROM products WHERE rowid % 41 = 8");
        // Products 100 to 399 are written again with the default inactivity rule applied to the
        // slice, so products 105, 202 and 299 come back inactive.
        write(std::vector<Product>(products.begin() + 100, products.begin() + 400));
        EXPECT_GT(compareWithSql(engine, queries), 500);

        // Empties the table so the next seed starts from no products; the engine of this round is
        // released at the end of the loop body.
        exec("DELETE FROM products");
    }
}

// What LIKE got wrong for a till: lower-case typing, two scripts, apostrophes, and the
// wildcards % and _ typed as part of a name.
TEST_F(CatalogSearchEngineTest, MatchesAcrossCaseScriptsApostrophesAndWildcardCharacters) {
    std::vector<Product> products;
    // sku stays unset unless given; the catalog is written with every product active.
    const auto add = [&products](const char* id, const char* name, const char* sku = nullptr) {
        Product p;
        p.id = QString::fromUtf8(id);
        p.name = QString::fromUtf8(name);
        if (sku) {
            p.sku = QString::fromUtf8(sku);
        }
        products.push_back(p);
    };
    add("milk", "Молоко 3,2%");
    add("bread", "Нон Баҳор");
    add("meat", "Goʻsht mol");
    add("meat-cyr", "Гўшт қўй");
    add("milk-pct", "Sut 2.5%");
    add("milk-plain", "Sut 2.51 l");
    add("under", "Paket a_b");
    add("under-not", "Paket axb");
    add("sku-case", "Qatiq", "QT-7");
    write(products, false);
    const auto engine = startEngine();
    // A repository given the engine answers search through the index rather than SQL.
    ProductRepository repo(db, env.clock, engine);

    struct Case {
        const char* text;
        std::vector<std::string> ids;
    };
    // "мол" finds Latin "mol" in a second word as well as the Cyrillic name, "2.5%" and "a_b" take
    // % and _ literally, and a lone modifier letter matches nothing.
    const Case cases[] = {
        {"мол", {"milk", "meat"}},
        {"moloko", {"milk"}},
        {"non", {"bread"}},
        {"bahor", {"bread"}},
        // Both start with the text: by the stored names' bytes, Latin before Cyrillic.
        {"gosht", {"meat", "meat-cyr"}},
        {"go'sht", {"meat", "meat-cyr"}},
        {"го‘шт", {"meat", "meat-cyr"}},
        {"ГЎШТ", {"meat", "meat-cyr"}},
        {"qoy", {"meat-cyr"}},
        {"2.5%", {"milk-pct"}},
        {"2.5", {"milk-pct", "milk-plain"}},
        {"a_b", {"under"}},
        {"qt-7", {"sku-case"}},
        {"ʻ", {}},
    };
    // Compares the whole ordered id list, so a case fails on wrong ranking as well as on wrong
    // matches.
    for (const auto& c : cases) {
        EXPECT_EQ(idsOf(await(repo.search(QString::fromUtf8(c.text)))), c.ids) << c.text;
    }
}

TEST_F(CatalogSearchEngineTest, AnswersCategoriesCountsAndPluLookupsAsSqlDoes) {
    const auto products = differentialCatalog(11, 1500);
    write(products);
    exec("INSERT INTO categories (id, name) VALUES ('cat-01', 'Sut'), ('cat-02', 'Non'), "
         "('cat-empty', 'Yangi')");
    // Without an engine the repository answers by SQL; the expected categories are taken before
    // the engine starts.
    ProductRepository sqlOnly(db, env.clock);
    const auto expectedCategories = await(sqlOnly.categories());
    const auto engine = startEngine();
    ProductRepository indexed(db, env.clock, engine);

    EXPECT_EQ(await(indexed.categories()), expectedCategories);
    EXPECT_EQ(await(indexed.count()), await(sqlOnly.count()));

    // These rows arrive after the index is built; "plu-off" is inactive and "plu-case" has a
    // lowercase barcode.
    exec("INSERT INTO products (id, name, barcode, sku, is_active) VALUES "
         "('plu-sku', 'Olma', NULL, '42', 1), ('plu-bar', 'Anor', '0042', NULL, 1), "
         "('plu-off', 'Uzum', NULL, '77', 0), ('plu-case', 'Nok', 'ab12', NULL, 1)");
    struct Case {
        const char* plu;
        std::vector<std::string> acceptable;  // several matches: any one of them
    };
    // "0042" may resolve to either the barcode 0042 or the SKU 42, so either id is accepted.
    const Case cases[] = {
        {"0042", {"plu-sku", "plu-bar"}},
        {"42", {"plu-sku"}},
        {"77", {}},
        {"AB12", {}},  // lookups stay exact: no folding of codes
        {"ab12", {"plu-case"}},
        {"9999999", {}},
    };
    for (const auto& c : cases) {
        const auto found = await(indexed.findByPlu(QString::fromLatin1(c.plu)));
        if (c.acceptable.empty()) {
            EXPECT_FALSE(found.has_value()) << c.plu;
        } else {
            ASSERT_TRUE(found.has_value()) << c.plu;
            EXPECT_NE(std::find(c.acceptable.begin(), c.acceptable.end(), found->id.toStdString()),
                      c.acceptable.end())
                << c.plu;
        }
    }
    // Every generated PLU (a weighed product's SKU) is found as SQL finds it.
    for (const auto& p : products) {
        // Only weighed products with an SKU are asked, and only whether both paths find something,
        // not which row.
        if (p.isWeighted && p.sku) {
            const auto viaIndex = await(indexed.findByPlu(*p.sku));
            const auto viaSql = await(sqlOnly.findByPlu(*p.sku));
            EXPECT_EQ(viaIndex.has_value(), viaSql.has_value()) << p.sku->toStdString();
        }
    }
}

// The catalog download writes its pages and prunes with its own SQL; the index follows both
// without being told.
class SearchFollowsDownloadTest : public CatalogSearchEngineTest {
protected:
    // The language callback is fixed, and the categories and customers replies below are empty, so
    // only the product pages change the database.
    SearchFollowsDownloadTest()
        : api(std::make_shared<ApiClient>(env.store, makeDirectNetworkManager(),
                                          ApiClient::Options{server.url("/api/v1"), {}})),
          sync(api, db, env.clock, [] { return QStringLiteral("uz"); }) {
        server.on("GET", "/api/v1/categories", testkit::ScriptedReply::json({{"data", json::array()}}));
        server.on("GET", "/api/v1/customers", testkit::ScriptedReply::json({{"data", json::array()}}));
    }

    // Replaces the product reply with one page (last_page 1) of active products with stock 10 and
    // no codes.
    void serve(const std::vector<std::pair<std::string, std::string>>& products) {
        json data = json::array();
        for (const auto& [id, name] : products) {
            data.push_back({{"id", id}, {"name", name}, {"barcode", nullptr}, {"sku", nullptr},
                            {"stock", 10}, {"is_active", true}});
        }
        server.on("GET", "/api/v1/products",
                  testkit::ScriptedReply::json({{"data", data}, {"meta", {{"last_page", 1}}}}));
    }

    testkit::ScriptedServer server;
    std::shared_ptr<ApiClient> api;
    CatalogSync sync;
};

TEST_F(SearchFollowsDownloadTest, ADownloadedPageAndAPrunedProductReachTheIndex) {
    const auto engine = startEngine();
    ProductRepository repo(db, env.clock, engine);

    serve({{"p1", "Qatiq Lazzat"}, {"p2", "Қатиқ Баҳор"}, {"p3", "Non"}});
    await(sync.pull());
    EXPECT_EQ(idsOf(await(repo.search(QStringLiteral("qatiq")))),
              (std::vector<std::string>{"p1", "p2"}));

    // p2 is missing from the second download, so the sync prunes it and the index must drop it
    // too.
    serve({{"p1", "Qatiq Lazzat"}, {"p3", "Non"}});
    await(sync.pull());
    EXPECT_EQ(idsOf(await(repo.search(QStringLiteral("qatiq")))), (std::vector<std::string>{"p1"}));
    EXPECT_EQ(await(repo.count()), 2);
    // The engine stays ready after following two downloads.
    EXPECT_TRUE(await(db->run([engine](SQLite::Database& connection) { return engine->ready(connection); })));
}

class SearchFollowsSalesTest : public testkit::SellingDbTest {};

TEST_F(SearchFollowsSalesTest, ASaleAndItsRefundMoveTheProductBetweenStockFilters) {
    // The sale of 6 units below takes the product to "out", as the later query expects, and before
    // it the product is not "low".
    const Product soap = testkit::makeProduct(QStringLiteral("soap"), 5000, 6);
    insertProducts({soap});
    auto engine = std::make_shared<CatalogSearchEngine>(db->filePath().toStdString());
    waitUntilReady(*db, engine);
    ProductRepository repo(db, env.clock, engine);
    ASSERT_TRUE(await(repo.query(std::nullopt, QStringLiteral("low"), QString())).empty());

    Sale sale;
    sale.id = QStringLiteral("sale-1");
    sale.branchId = QStringLiteral("b-1");
    sale.terminalId = QStringLiteral("t-1");
    sale.cashierId = QStringLiteral("u-1");
    sale.soldAt = QStringLiteral("2026-03-14T09:30:00.000Z");
    SaleItem item;
    item.id = QStringLiteral("line-1");
    item.saleId = sale.id;
    item.productId = soap.id;
    item.name = soap.name;
    item.quantity = 6;
    item.unitPrice = 5000;
    item.lineTotal = 30000;
    sale.items = {item};
    SalePayment payment;
    payment.id = QStringLiteral("pay-1");
    payment.saleId = sale.id;
    payment.method = QStringLiteral("cash");
    payment.amount = 30000;
    sale.payments = {payment};
    sale.subtotal = sale.total = 30000;
    // The sale is committed through the fixture's sale repository, not through the catalog or the
    // engine.
    await(sales->commitSale(sale));

    EXPECT_EQ(idsOf(await(repo.query(std::nullopt, QStringLiteral("out"), QStringLiteral("mahsulot")))),
              (std::vector<std::string>{"soap"}));

    const auto stored = await(sales->saleItems(sale.id));
    ASSERT_EQ(stored.records.size(), 1u);
    // Returning 2 of the 6 units moves the product out of the "out" filter and into "low".
    std::vector<RefundLine> lines{{stored.records.at(0), 2}};
    await(sales->refund(QStringLiteral("b-1"), std::nullopt, QStringLiteral("u-1"),
                        StoredSale::fromRow(rows("SELECT * FROM sales WHERE id = 'sale-1'").at(0)),
                        lines, std::nullopt, QStringLiteral("t-1")));
    EXPECT_TRUE(await(repo.query(std::nullopt, QStringLiteral("out"), QString())).empty());
    EXPECT_EQ(idsOf(await(repo.query(std::nullopt, QStringLiteral("low"), QString()))),
              (std::vector<std::string>{"soap"}));
}

}  // namespace
}  // namespace savdix
