/*
 * Tests CatalogSync::pull against a scripted HTTP server and a real database file. Products come
 * page by page, 100 at a time with active_only set, and are written to the local products table;
 * local rows missing from a complete download are pruned, but only after every page has arrived. A
 * failing product page throws and leaves the catalog and the later requests alone, while category
 * and customer failures are swallowed. Categories are replaced only by a non-empty answer in the
 * current language, and customers are upserted and never removed. The fixture's language member is
 * read by the sync's callback at each pull, so a test can change it between pulls.
 */
#include "core/catalog/catalog_sync.h"
#include "core/common/errors.h"
#include "core/db/app_database.h"
#include "core/net/api_client.h"
#include "core/net/http_error.h"
#include "core/net/network_manager_factory.h"
#include "testkit/await.h"
#include "testkit/scripted_server.h"
#include "testkit/test_environment.h"

#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace savdix {
namespace {

using json = nlohmann::ordered_json;
using testkit::await;
using testkit::ScriptedReply;
using testkit::ScriptedServer;

// Ids and SKUs follow the index ("p7", "S7") and the selling price is 1000 + index, so rows can be
// told apart after a pull.
json product(int index, bool active = true) {
    return json{{"id", "p" + std::to_string(index)},
                {"name", "Product " + std::to_string(index)},
                {"barcode", nullptr},
                {"sku", "S" + std::to_string(index)},
                {"mxik", nullptr},
                {"unit", "pcs"},
                {"is_weighted", false},
                {"selling_price", 1000 + index},
                {"discount_percent", 0},
                {"purchase_price", 800},
                {"vat_rate", 12},
                {"stock", 10},
                {"track_stock", true},
                {"category_id", nullptr},
                {"image_url", nullptr},
                {"is_active", active}};
}

// Without lastPage no meta is sent; current_page is always 1 whatever page this body answers.
json page(std::vector<json> data, std::optional<int> lastPage) {
    json body{{"data", std::move(data)}};
    if (lastPage) {
        body["meta"] = json{{"current_page", 1}, {"last_page", *lastPage}};
    }
    return body;
}

class CatalogSyncTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so env, server, api and db exist before sync; the
    // lambda reads language at each call, not at construction.
    CatalogSyncTest()
        : api(std::make_shared<ApiClient>(env.store, makeDirectNetworkManager(),
                                          ApiClient::Options{server.url("/api/v1"), {}})),
          db(std::make_shared<AppDatabase>(
              env.dir.file(QString::fromLatin1(AppDatabase::fileName)))),
          sync(api, db, env.clock, [this] { return language; }) {
        server.on("GET", "/api/v1/categories", ScriptedReply::json({{"data", json::array()}}));
        server.on("GET", "/api/v1/customers", ScriptedReply::json({{"data", json::array()}}));
    }

    // Serves `total` products (those in `inactive` marked so) in pages of the requested size.
    void serveCatalog(int total, std::set<int> inactive = {}) {
        // The reply is computed from each request's own per_page and page; with total 250 and
        // per_page 100, page 3 holds p201 to p250 and last_page is 3.
        server.onRequest("GET", "/api/v1/products",
                         [total, inactive](const testkit::RecordedRequest& request) {
                             const int perPage = std::stoi(request.queryValue("per_page"));
                             const int pageNumber = std::stoi(request.queryValue("page"));
                             std::vector<json> data;
                             for (int i = (pageNumber - 1) * perPage + 1;
                                  i <= std::min(total, pageNumber * perPage); ++i) {
                                 data.push_back(product(i, !inactive.count(i)));
                             }
                             const int last = (total + perPage - 1) / perPage;
                             return ScriptedReply::json(page(std::move(data), last));
                         });
    }

    void exec(const std::string& sql) {
        await(db->run([sql](SQLite::Database& connection) { connection.exec(sql); }));
    }

    // The first column of every row, as text; equal values collapse in the set.
    std::set<std::string> column(const std::string& sql) {
        return await(db->run([sql](SQLite::Database& connection) {
            std::set<std::string> values;
            SQLite::Statement statement(connection, sql);
            while (statement.executeStep()) {
                values.insert(statement.getColumn(0).getString());
            }
            return values;
        }));
    }

    // Only the first row is read; NULL shows as "<null>", REAL values keep their text form such as
    // "12000.5" or "25000.0", and no row gives an empty map.
    std::map<std::string, std::string> row(const std::string& sql) {
        return await(db->run([sql](SQLite::Database& connection) {
            std::map<std::string, std::string> values;
            SQLite::Statement statement(connection, sql);
            if (statement.executeStep()) {
                for (int i = 0; i < statement.getColumnCount(); ++i) {
                    values[statement.getColumnName(i)] = statement.getColumn(i).isNull()
                                                             ? "<null>"
                                                             : statement.getColumn(i).getString();
                }
            }
            return values;
        }));
    }

    std::size_t productCount() { return column("SELECT id FROM products").size(); }

    void seedLocalProduct(const std::string& id) {
        // The id is pasted into the SQL, so callers pass plain fixed ids.
        exec("INSERT INTO products (id, name) VALUES ('" + id + "', 'local')");
    }

    testkit::TestEnvironment env;
    ScriptedServer server;
    std::shared_ptr<ApiClient> api;
    std::shared_ptr<AppDatabase> db;
    QString language = QStringLiteral("uz");
    CatalogSync sync;
};

TEST_F(CatalogSyncTest, PullsEveryPageAndPrunesTheRest) {
    serveCatalog(250);
    seedLocalProduct("gone-1");
    seedLocalProduct("gone-2");

    // 250 products at 100 a page take exactly three requests, checked below with their query
    // values.
    EXPECT_EQ(await(sync.pull()), 250);

    const auto requests = server.requests("GET", "/api/v1/products");
    ASSERT_EQ(requests.size(), 3u);
    for (std::size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].queryValue("page"), std::to_string(i + 1));
        EXPECT_EQ(requests[i].queryValue("per_page"), "100");
        EXPECT_EQ(requests[i].queryValue("active_only"), "true");
    }
    const auto ids = column("SELECT id FROM products");
    EXPECT_EQ(ids.size(), 250u);
    EXPECT_TRUE(ids.count("p1") && ids.count("p250"));
    EXPECT_FALSE(ids.count("gone-1") || ids.count("gone-2"));
}

TEST_F(CatalogSyncTest, WritesTheRowAsMappedWithTheLocalTime) {
    json p = product(1);
    // The stored URL keeps the path but takes the scripted server's origin in place of the host
    // sent.
    p["image_url"] = "https://old-host.example/storage/p1.png";
    p["selling_price"] = 12000.5;
    server.on("GET", "/api/v1/products", ScriptedReply::json(page({p}, 1)));

    await(sync.pull());

    const auto stored = row("SELECT * FROM products WHERE id = 'p1'");
    EXPECT_EQ(stored.at("image_url"), server.origin().toStdString() + "/storage/p1.png");
    EXPECT_EQ(stored.at("selling_price"), "12000.5");
    EXPECT_EQ(stored.at("is_active"), "1");
    EXPECT_EQ(stored.at("barcode"), "<null>");
    // updated_at comes from the test clock's local time, not from the server.
    EXPECT_EQ(stored.at("updated_at"), env.clock->localIsoNow().toStdString());
}

TEST_F(CatalogSyncTest, EmptyFirstPageDeletesEveryLocalProduct) {
    // The meta claims five pages, yet the empty first page ends the pull after one request and
    // prunes every local row.
    server.on("GET", "/api/v1/products", ScriptedReply::json(page({}, 5)));
    seedLocalProduct("a");
    seedLocalProduct("b");

    EXPECT_EQ(await(sync.pull()), 0);

    EXPECT_EQ(server.requests("GET", "/api/v1/products").size(), 1u);
    EXPECT_EQ(productCount(), 0u);
}

TEST_F(CatalogSyncTest, WithoutMetaOnlyTheFirstPageIsAsked) {
    std::vector<json> full;
    for (int i = 1; i <= 100; ++i) {
        full.push_back(product(i));
    }
    // A full page of 100 without meta still stops the pull after the first request.
    server.on("GET", "/api/v1/products", ScriptedReply::json(page(full, std::nullopt)));

    EXPECT_EQ(await(sync.pull()), 100);

    EXPECT_EQ(server.requests("GET", "/api/v1/products").size(), 1u);
    EXPECT_EQ(productCount(), 100u);
}

TEST_F(CatalogSyncTest, AProductTurnedInactiveDisappearsButIsCounted) {
    serveCatalog(3);
    await(sync.pull());
    ASSERT_EQ(productCount(), 3u);

    // p2 is now sent inactive: it counts toward the returned 3 but is not kept locally.
    serveCatalog(3, {2});
    EXPECT_EQ(await(sync.pull()), 3);

    EXPECT_EQ(column("SELECT id FROM products"), (std::set<std::string>{"p1", "p3"}));
}

// A catalog larger than the number of parameters one statement may bind still prunes: here
// the connection's limit is lowered far below the catalog's size.
TEST_F(CatalogSyncTest, PrunesACatalogLargerThanTheParameterLimit) {
    // The first statement makes the worker open the file, so the limit below is set on an open
    // connection.
    exec("SELECT 1");  // opens the file
    await(db->run([](SQLite::Database& connection) {
        // At most 20 bound parameters per statement now, far below the 250 ids the prune must
        // keep.
        sqlite3_limit(connection.getHandle(), SQLITE_LIMIT_VARIABLE_NUMBER, 20);
    }));
    serveCatalog(250);
    seedLocalProduct("gone");

    EXPECT_EQ(await(sync.pull()), 250);

    EXPECT_EQ(productCount(), 250u);
    EXPECT_EQ(column("SELECT id FROM products WHERE id = 'gone'").size(), 0u);
}

TEST_F(CatalogSyncTest, APriceSentAsTextFailsThePullAndKeepsTheCatalog) {
    seedLocalProduct("kept");
    json bad = product(2);
    bad["selling_price"] = "1500";
    server.on("GET", "/api/v1/products", ScriptedReply::json(page({product(1), bad}, 1)));

    // The text price on the second product fails the whole page: product 1 is not written either,
    // and categories are never requested.
    EXPECT_THROW(await(sync.pull()), FormatError);

    EXPECT_EQ(column("SELECT id FROM products"), (std::set<std::string>{"kept"}));
    EXPECT_TRUE(server.requests("GET", "/api/v1/categories").empty());
}

TEST_F(CatalogSyncTest, AFailureOnPageTwoKeepsPageOneAndPrunesNothing) {
    std::vector<json> first;
    for (int i = 1; i <= 100; ++i) {
        first.push_back(product(i));
    }
    // The first reply announces 3 pages; the second request gets a 500.
    server.onSequence("GET", "/api/v1/products",
                      {ScriptedReply::json(page(first, 3)),
                       ScriptedReply::json({{"message", "boom"}}, 500)});
    seedLocalProduct("old");

    try {
        await(sync.pull());
        FAIL() << "the pull must fail";
    } catch (const HttpError& error) {
        EXPECT_EQ(error.status(), 500);
    }

    // 100 products from page one plus the seeded row: page one stays committed and nothing is
    // pruned.
    EXPECT_EQ(productCount(), 101u) << "page 1 committed, the old row not pruned";
    EXPECT_TRUE(server.requests("GET", "/api/v1/categories").empty());
    EXPECT_TRUE(server.requests("GET", "/api/v1/customers").empty());
}

TEST_F(CatalogSyncTest, ADroppedConnectionFailsThePull) {
    // A dropped connection surfaces as HttpError, like an error status.
    server.on("GET", "/api/v1/products", ScriptedReply::drop());
    EXPECT_THROW(await(sync.pull()), HttpError);
}

TEST_F(CatalogSyncTest, CategoriesAreReplacedOnlyByANonEmptyAnswer) {
    serveCatalog(1);
    server.on("GET", "/api/v1/categories",
              ScriptedReply::json({{"data", {{{"id", "c1"}, {"name", "Non"}},
                                             {{"id", "c2"}, {"name", "Sut"}}}}}));
    await(sync.pull());
    EXPECT_EQ(column("SELECT name FROM categories"), (std::set<std::string>{"Non", "Sut"}));
    // The language goes out as the lang query value of the categories request.
    EXPECT_EQ(server.requests("GET", "/api/v1/categories").back().queryValue("lang"), "uz");

    server.on("GET", "/api/v1/categories", ScriptedReply::json({{"data", json::array()}}));
    await(sync.pull());
    // An empty answer leaves the previous categories in place.
    EXPECT_EQ(column("SELECT name FROM categories"), (std::set<std::string>{"Non", "Sut"}));

    language = QStringLiteral("ru");
    server.on("GET", "/api/v1/categories",
              ScriptedReply::json({{"data", {{{"id", "c1"}, {"name", "Хлеб"}}}}}));
    await(sync.pull());
    EXPECT_EQ(server.requests("GET", "/api/v1/categories").back().queryValue("lang"), "ru");
    // A non-empty answer replaces the whole set: "Non" and "Sut" are gone, not merged.
    EXPECT_EQ(column("SELECT name FROM categories"), (std::set<std::string>{"Хлеб"}));
}

TEST_F(CatalogSyncTest, CategoryAndCustomerFailuresAreSwallowed) {
    serveCatalog(1);
    exec("INSERT INTO categories (id, name) VALUES ('c1', 'Old')");
    exec("INSERT INTO customers (id, name, debt_balance) VALUES ('u1', 'Old', 5)");
    server.on("GET", "/api/v1/categories", ScriptedReply::json({{"message", "down"}}, 503));
    // One bad entry spoils the whole customer batch, which is all or nothing.
    server.on("GET", "/api/v1/customers",
              ScriptedReply::json({{"data", {{{"id", "u1"}, {"name", "New"}, {"debt_balance", 1}},
                                             {{"id", "u2"}, {"name", "Bad"},
                                              {"debt_balance", "x"}}}}}));

    // The product pull still succeeds and returns its count despite the failing categories and
    // customers.
    EXPECT_EQ(await(sync.pull()), 1);

    EXPECT_EQ(column("SELECT name FROM categories"), (std::set<std::string>{"Old"}));
    // The good u1 entry is not applied either, so "Old" remains.
    EXPECT_EQ(column("SELECT name FROM customers"), (std::set<std::string>{"Old"}));
}

TEST_F(CatalogSyncTest, CustomersAreUpsertedWithTheirBranchAndNeverRemoved) {
    serveCatalog(1);
    exec("INSERT INTO customers (id, name, branch_id) VALUES ('local', 'Local', 'b9')");
    server.on("GET", "/api/v1/customers",
              ScriptedReply::json({{"data",
                                    {{{"id", "u1"},
                                      {"name", "Aziz"},
                                      {"phone", "+998901234567"},
                                      {"card_code", nullptr},
                                      {"branch_id", "b1"},
                                      {"debt_balance", 25000}}}}}));

    await(sync.pull());
    // A second identical pull must not duplicate or change u1, and the local customer with no
    // server counterpart survives both.
    await(sync.pull());

    const auto stored = row("SELECT * FROM customers WHERE id = 'u1'");
    EXPECT_EQ(stored.at("branch_id"), "b1");
    // debt_balance is stored as REAL, so the integer 25000 reads back as "25000.0".
    EXPECT_EQ(stored.at("debt_balance"), "25000.0");
    EXPECT_EQ(stored.at("card_code"), "<null>");
    EXPECT_EQ(column("SELECT id FROM customers"), (std::set<std::string>{"local", "u1"}));
}

TEST_F(CatalogSyncTest, ACustomersDebtKeepsACreditSaleStillInTheOutbox) {
    // The background download writes customers the same way as the customers screen does.
    serveCatalog(1);
    exec("INSERT INTO customers (id, name, debt_balance) VALUES ('u1', 'Aziz', 31000)");
    // A credit sale of 30000 for u1, marked failed after 3 attempts, still sits in the outbox.
    exec("INSERT INTO sync_queue (event_uid, sequence, entity_type, entity_id, operation, payload, "
         "status, attempts, created_at) VALUES ('e1', 1, 'sale', 's1', 'create', "
         "'{\"id\":\"s1\",\"customer_id\":\"u1\",\"type\":\"sale\",\"payments\":"
         "[{\"method\":\"credit\",\"amount\":30000.0}]}', 'failed', 3, "
         "'2026-03-14T09:00:00.000Z')");
    server.on("GET", "/api/v1/customers",
              ScriptedReply::json({{"data", {{{"id", "u1"}, {"name", "Aziz"}, {"debt_balance", 1000}}}}}));

    await(sync.pull());
    // The server's 1000 does not replace the local 31000 while that credit sale is still in
    // sync_queue.
    EXPECT_EQ(row("SELECT debt_balance FROM customers WHERE id = 'u1'").at("debt_balance"),
              "31000.0");
}

}  // namespace
}  // namespace savdix
