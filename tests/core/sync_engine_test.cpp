/*
 * Tests SyncEngine, which drains the local sync_queue outbox to the server's push endpoint in
 * batches and downloads the catalog through CatalogSync. The fixture wires a scripted server, an
 * ApiClient, an AppDatabase, a CatalogSync and a connectivity service. It keeps a raw pointer to
 * the service's source so tests can fake network changes. It records every pending count the
 * engine reports and every catalog update count it emits. Rows go into sync_queue directly, so
 * each test sets sequence, attempts, status and next attempt time itself, and the test clock
 * decides which rows are due. Tests flush, then check the requests sent and the rows' new columns.
 */
#include "core/catalog/catalog_sync.h"
#include "core/common/errors.h"
#include "core/db/app_database.h"
#include "core/net/api_client.h"
#include "core/net/connectivity_service.h"
#include "core/net/network_manager_factory.h"
#include "core/sync/outbox_batch.h"
#include "core/sync/sync_engine.h"
#include "testkit/await.h"
#include "testkit/db_rows.h"
#include "testkit/scripted_server.h"
#include "testkit/test_environment.h"

#include <QTimer>

#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Rows are written with designated initializers that leave members to their defaults, which
// GCC 12 reports as missing.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace savdix {
namespace {

using json = nlohmann::ordered_json;
using namespace std::chrono_literals;
using testkit::await;
using testkit::RecordedRequest;
using testkit::ScriptedReply;
using testkit::ScriptedServer;

// A connectivity service whose subscribers a test can count.
class CountedConnectivity : public ConnectivityService {
public:
    explicit CountedConnectivity(std::unique_ptr<ConnectivitySource> source)
        : ConnectivityService(std::move(source)) {}
    // receivers is a protected QObject member. Exposing it lets tests check that restarts and
    // dispose leave the expected number of connections to changes.
    int subscribers() const { return receivers(SIGNAL(changes(bool))); }
};

// One sync_queue row for insert. The defaults describe a pending sale event with no attempts and a
// NULL next attempt time. An empty payload is replaced in insert by an object holding the entity
// id and a total of 1000.
struct OutboxRow {
    std::string uid;
    qint64 sequence = 0;
    std::string entityType = "sale";
    std::string entityId;
    int attempts = 0;
    std::string status = "pending";
    std::optional<std::string> nextAttemptAt;
    std::string payload;
};

// Answers every pushed event with `status`.
ScriptedReply answerAll(const RecordedRequest& request, const std::string& status) {
    const json body = request.json();
    json results = json::array();
    for (const json& event : body["events"]) {
        results.push_back({{"event_uid", event["event_uid"]}, {"status", status}, {"error", nullptr}});
    }
    return ScriptedReply::json({{"results", results}});
}

class SyncEngineTest : public ::testing::Test {
protected:
    // The three catalog routes are scripted with empty lists, so starting the engine or
    // reconnecting, which downloads the catalog, never hits an unscripted route.
    SyncEngineTest()
        : api(std::make_shared<ApiClient>(env.store, makeDirectNetworkManager(),
                                          ApiClient::Options{server.url("/api/v1"), {}})),
          db(std::make_shared<AppDatabase>(
              env.dir.file(QString::fromLatin1(AppDatabase::fileName)))),
          catalog(std::make_shared<CatalogSync>(api, db, env.clock,
                                                [] { return QStringLiteral("uz"); })) {
        // The service takes ownership of the source. The raw pointer is taken before the move and
        // stays valid as long as connectivity holds the source.
        auto ownedSource = std::make_unique<ConnectivitySource>();
        source = ownedSource.get();
        connectivity = std::make_shared<CountedConnectivity>(std::move(ownedSource));
        engine = makeEngine("term-1");
        server.on("GET", "/api/v1/categories", ScriptedReply::json({{"data", json::array()}}));
        server.on("GET", "/api/v1/customers", ScriptedReply::json({{"data", json::array()}}));
        server.on("GET", "/api/v1/products", ScriptedReply::json({{"data", json::array()}}));
    }

    // The engine is the connection context, so these lambdas stop firing once it is destroyed.
    // statuses collects each reported pending count, and updates collects each catalog update
    // count.
    std::shared_ptr<SyncEngine> makeEngine(const QString& terminal) {
        auto made = std::make_shared<SyncEngine>(api, catalog, connectivity, db, terminal,
                                                 env.clock);
        QObject::connect(made.get(), &SyncEngine::status, made.get(),
                         [this](SyncStatus s) { statuses.push_back(s.pending); });
        QObject::connect(made.get(), &SyncEngine::catalogUpdates, made.get(),
                         [this](int n) { updates.push_back(n); });
        return made;
    }

    void ackEverything() {
        server.onRequest("POST", "/api/v1/sync/push",
                         [](const RecordedRequest& r) { return answerAll(r, "applied"); });
    }

    // created_at is read from the test clock once, when the job is built, so an expected wire
    // event can rebuild the same text. await blocks until the database job has run.
    void insert(const OutboxRow& row) {
        const std::string payload =
            row.payload.empty() ? json{{"id", row.entityId}, {"total", 1000.0}}.dump()
                                : row.payload;
        auto job = [row, payload, createdAt = env.clock->utcIsoNow().toStdString()](
                       SQLite::Database& connection) {
            SQLite::Statement insert(connection,
                                     "INSERT INTO sync_queue (event_uid, sequence, entity_type, "
                                     "entity_id, operation, payload, status, attempts, "
                                     "next_attempt_at, created_at) "
                                     "VALUES (?, ?, ?, ?, 'create', ?, ?, ?, ?, ?)");
            insert.bind(1, row.uid);
            insert.bind(2, static_cast<int64_t>(row.sequence));
            insert.bind(3, row.entityType);
            insert.bind(4, row.entityId);
            insert.bind(5, payload);
            insert.bind(6, row.status);
            insert.bind(7, row.attempts);
            if (row.nextAttemptAt) {
                insert.bind(8, *row.nextAttemptAt);
            } else {
                // Binding without a value stores NULL. Tests insert such rows as due at once, and
                // they are sent on the next flush.
                insert.bind(8);
            }
            insert.bind(9, createdAt);
            insert.exec();
        };
        await(db->run(job));
    }

    void insertSale(const std::string& id) {
        testkit::exec(*db, "INSERT INTO sales (id, branch_id, terminal_id, cashier_id, sold_at) "
                           "VALUES ('" + id + "', 'b1', 'term-1', 'u1', '2026-03-14T09:00:00.000Z')");
    }

    // `count` rows e1..eN with sequences 1..N, inserted in reverse so the table's own order
    // is not the sequence order.
    void insertMany(int count) {
        // Only the listed columns are written; every other column takes its table default. reset
        // after each exec lets the same statement be bound again for the next row.
        auto job = [count, createdAt = env.clock->utcIsoNow().toStdString()](
                       SQLite::Database& connection) {
            SQLite::Statement insert(connection,
                                     "INSERT INTO sync_queue (event_uid, sequence, entity_type, "
                                     "entity_id, operation, payload, created_at) "
                                     "VALUES (?, ?, 'sale', ?, 'create', ?, ?)");
            for (int i = count; i >= 1; --i) {
                insert.bind(1, "e" + std::to_string(i));
                insert.bind(2, i);
                insert.bind(3, "s" + std::to_string(i));
                insert.bind(4, json{{"id", "s" + std::to_string(i)}}.dump());
                insert.bind(5, createdAt);
                insert.exec();
                insert.reset();
            }
        };
        await(db->run(job));
    }

    // Columns come back as text, and a NULL reads as "<null>". The expectations below compare
    // against that marker.
    testkit::RowTexts queueRow(const std::string& uid) {
        return testkit::row(*db, "SELECT * FROM sync_queue WHERE event_uid = '" + uid + "'");
    }

    // Adds the delay to the test clock and formats the result with Clock::toUtcIso, so it can be
    // compared as exact text with a stored next_attempt_at.
    std::string isoIn(std::chrono::seconds delay) {
        return Clock::toUtcIso(env.clock->utcNow().addSecs(delay.count())).toStdString();
    }

    std::vector<RecordedRequest> pushes() { return server.requests("POST", "/api/v1/sync/push"); }

    testkit::TestEnvironment env;
    ScriptedServer server;
    std::shared_ptr<ApiClient> api;
    std::shared_ptr<AppDatabase> db;
    std::shared_ptr<CatalogSync> catalog;
    ConnectivitySource* source = nullptr;
    std::shared_ptr<CountedConnectivity> connectivity;
    std::shared_ptr<SyncEngine> engine;
    std::vector<int> statuses;
    std::vector<int> updates;
};

TEST(BackoffTest, DoublesFromFourSecondsAndStopsAtTenMinutes) {
    // The delay is 4 seconds doubled once per attempt after the first: 4·2^(n−1), so 8 attempts
    // give 512. 9 attempts would give 1024, which is capped at 600. Zero and negative attempt
    // counts give 4.
    const std::pair<int, int> cases[] = {{0, 4},   {1, 4},   {2, 8},   {3, 16},  {4, 32},
                                         {5, 64},  {6, 128}, {7, 256}, {8, 512}, {9, 600},
                                         {10, 600}, {57, 600}, {-3, 4}};
    for (const auto& [attempts, seconds] : cases) {
        EXPECT_EQ(outbox::backoffDelay(attempts).count(), seconds) << "attempts " << attempts;
    }
}

TEST_F(SyncEngineTest, AnEmptyOutboxSendsNothingAndReportsZero) {
    ackEverything();
    await(engine->flush());
    EXPECT_TRUE(pushes().empty());
    // Even with nothing to send, a pass reports one status with 0 pending.
    EXPECT_EQ(statuses, std::vector<int>{0});
}

TEST_F(SyncEngineTest, ABacklogGoesInRequestsOfAHundredInSequenceOrder) {
    ackEverything();
    // The rows are inserted in reverse, yet the events arrive numbered 1 to 250 without a gap,
    // across three requests of 100, 100 and 50. Only one status is reported, at the end of the
    // pass.
    insertMany(250);

    await(engine->flush());

    const auto sent = pushes();
    ASSERT_EQ(sent.size(), 3u);
    const std::size_t sizes[] = {100, 100, 50};
    qint64 expected = 1;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const json body = sent[i].json();
        EXPECT_EQ(body["terminal_id"], "term-1");
        ASSERT_EQ(body["events"].size(), sizes[i]);
        for (const json& event : body["events"]) {
            EXPECT_EQ(event["sequence"].get<qint64>(), expected++);
        }
    }
    EXPECT_EQ(statuses, std::vector<int>{0});
    EXPECT_EQ(testkit::scalar(*db, "SELECT COUNT(*) FROM sync_queue WHERE status = 'acked'"), "250");
}

TEST_F(SyncEngineTest, EventsTravelInTheWireFormWithThePayloadAsAnObject) {
    ackEverything();
    insert({.uid = "u-1", .sequence = 7, .entityType = "customer", .entityId = "c-1",
            .payload = R"({"id":"c-1","name":"Ali","phone":null,"branch_id":"b1"})"});

    await(engine->flush());

    ASSERT_EQ(pushes().size(), 1u);
    const json body = pushes()[0].json();
    std::vector<std::string> keys;
    for (const auto& [key, value] : body.items()) {
        keys.push_back(key);
    }
    // Only the two top-level keys are sent, in this order.
    EXPECT_EQ(keys, (std::vector<std::string>{"terminal_id", "events"}));
    // The payload stored as text travels as a JSON object. created_at is the stored value.
    // Comparing dumps of ordered_json also checks the key order of each event.
    const json expected = json::parse(R"({"event_uid":"u-1","entity_type":"customer",
        "entity_id":"c-1","operation":"create","sequence":7,
        "payload":{"id":"c-1","name":"Ali","phone":null,"branch_id":"b1"},
        "created_at":")" + env.clock->utcIsoNow().toStdString() + R"("})");
    EXPECT_EQ(body["events"][0].dump(), expected.dump());
}

// What each kind of answer does to the event's row and to its sale.
TEST_F(SyncEngineTest, EachResultMarksItsRowAndSale) {
    struct Case {
        json result;  // without "event_uid"
        std::string status;
        std::string attempts;
        std::string lastError;
        // The row starts with 2 attempts. applied and conflict both acknowledge it and leave
        // attempts as they were. A rejected or unknown status marks it failed with 3 attempts,
        // stores the error text or "server rejected", and sets the next attempt 120 seconds ahead.
        // That is not the 16 seconds the back-off table gives for 3 attempts. The sale is marked
        // synced only on acknowledgement.
        std::string nextAttemptAt;  // "" for unchanged (NULL)
        std::string saleStatus;
    };
    const std::string retryAt = isoIn(120s);
    const Case cases[] = {
        {{{"status", "applied"}}, "acked", "2", "<null>", "<null>", "synced"},
        {{{"status", "conflict"}, {"error", nullptr}}, "acked", "2", "<null>", "<null>", "synced"},
        {{{"status", "rejected"}, {"error", "payments do not add up"}}, "failed", "3",
         "payments do not add up", retryAt, "local"},
        {{{"status", "rejected"}}, "failed", "3", "server rejected", retryAt, "local"},
        {{{"status", "weird"}, {"error", nullptr}}, "failed", "3", "server rejected", retryAt,
         "local"},
    };
    // Each case gets a fresh uid, sale and higher sequence. Earlier rows are already acked, or
    // failed with a retry two minutes ahead on an unmoved clock, so the request carries only the
    // new event.
    int n = 0;
    for (const Case& c : cases) {
        const std::string uid = "ev-" + std::to_string(++n);
        const std::string sale = "sale-" + std::to_string(n);
        insertSale(sale);
        insert({.uid = uid, .sequence = n, .entityId = sale, .attempts = 2});
        json result = c.result;
        result["event_uid"] = uid;
        server.on("POST", "/api/v1/sync/push", ScriptedReply::json({{"results", json::array({result})}}));

        await(engine->flush());

        const auto stored = queueRow(uid);
        EXPECT_EQ(stored.at("status"), c.status) << c.result.dump();
        EXPECT_EQ(stored.at("attempts"), c.attempts) << c.result.dump();
        EXPECT_EQ(stored.at("last_error"), c.lastError) << c.result.dump();
        EXPECT_EQ(stored.at("next_attempt_at"), c.nextAttemptAt) << c.result.dump();
        const auto saleRow = testkit::row(*db, "SELECT * FROM sales WHERE id = '" + sale + "'");
        EXPECT_EQ(saleRow.at("sync_status"), c.saleStatus) << c.result.dump();
        EXPECT_EQ(saleRow.at("synced_at"),
                  c.saleStatus == "synced" ? env.clock->utcIsoNow().toStdString() : "<null>");
    }
}

// A failed request: every row of the batch gets one more attempt, its error and a back-off.
TEST_F(SyncEngineTest, AFailedRequestBacksTheWholeBatchOff) {
    struct Case {
        const char* name;
        ScriptedReply reply;
        int attemptsBefore;
        std::string status;
        std::chrono::seconds delay;
        std::string error;  // empty: any non-empty text
    };
    const Case cases[] = {
        {"first failure", ScriptedReply::json({{"message", "down"}}, 503), 0, "pending", 4s,
         "HTTP 503"},
        {"tenth failure", ScriptedReply::json({{"message", "down"}}, 500), 9, "failed", 600s,
         "HTTP 500"},
        {"fourth failure", ScriptedReply::drop(), 3, "pending", 32s, ""},
        {"already failed", ScriptedReply::malformedJson(), 14, "failed", 600s, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        server.on("POST", "/api/v1/sync/push", c.reply);
        server.clearRequests();
        const std::string a = "a" + std::to_string(++n);
        const std::string b = "b" + std::to_string(n);
        insert({.uid = a, .sequence = 2 * n, .entityId = a, .attempts = c.attemptsBefore});
        insert({.uid = b, .sequence = 2 * n + 1, .entityId = b, .attempts = c.attemptsBefore});

        await(engine->flush());

        // One request; Qt may repeat a request whose reused connection was cut, unchanged.
        std::set<std::string> bodies;
        for (const auto& request : pushes()) {
            bodies.insert(request.body);
        }
        EXPECT_EQ(bodies.size(), 1u) << c.name;
        for (const std::string& uid : {a, b}) {
            const auto stored = queueRow(uid);
            EXPECT_EQ(stored.at("status"), c.status) << c.name;
            EXPECT_EQ(stored.at("attempts"), std::to_string(c.attemptsBefore + 1)) << c.name;
            EXPECT_EQ(stored.at("next_attempt_at"), isoIn(c.delay)) << c.name;
            if (c.error.empty()) {
                EXPECT_NE(stored.at("last_error"), "<null>") << c.name;
                EXPECT_FALSE(stored.at("last_error").empty()) << c.name;
            } else {
                EXPECT_EQ(stored.at("last_error").rfind(c.error, 0), 0u)
                    << c.name << ": " << stored.at("last_error");
            }
        }
    }
    // Four cases of two rows each leave 8 rows. Failed rows are counted as pending along with the
    // rest.
    EXPECT_EQ(statuses.back(), 2 * n);
}

TEST_F(SyncEngineTest, AnAnswerWithoutResultsForTheBatchEndsThePass) {
    // An empty list, a null, a missing member and results only for another uid all leave the event
    // unanswered.
    const json answers[] = {json{{"results", json::array()}}, json{{"results", nullptr}},
                            json::object(),
                            json{{"results", json::array({json{{"event_uid", "someone-else"}, {"status", "applied"}}})}}};
    for (const json& answer : answers) {
        server.clearRequests();
        server.on("POST", "/api/v1/sync/push", ScriptedReply::json(answer));
        insert({.uid = "x", .sequence = 1, .entityId = "x"});

        await(engine->flush());

        // One request only: the pass stops rather than resending. The row keeps 0 attempts and no
        // back-off.
        EXPECT_EQ(pushes().size(), 1u) << answer.dump();
        const auto stored = queueRow("x");
        EXPECT_EQ(stored.at("status"), "pending") << answer.dump();
        EXPECT_EQ(stored.at("attempts"), "0") << answer.dump();
        EXPECT_EQ(stored.at("next_attempt_at"), "<null>") << answer.dump();
        // Emptied so the next answer is tried against a single fresh row.
        testkit::exec(*db, "DELETE FROM sync_queue");
    }
}

TEST_F(SyncEngineTest, AMalformedResultsListFailsTheCallerAndChangesNothing) {
    server.on("POST", "/api/v1/sync/push", ScriptedReply::json({{"results", "all good"}}));
    insert({.uid = "x", .sequence = 1, .entityId = "x"});

    // A results member that is not an array makes flush throw FormatError. The row keeps 0
    // attempts, and no status is reported.
    EXPECT_THROW(await(engine->flush()), FormatError);
    EXPECT_EQ(queueRow("x").at("attempts"), "0");
    EXPECT_TRUE(statuses.empty());

    // The pass is over: the next one runs.
    ackEverything();
    await(engine->flush());
    EXPECT_EQ(queueRow("x").at("status"), "acked");
}

// A row whose stored payload cannot be read is set aside like a failed push; every other event,
// before and after it, still reaches the server. With a whole batch of damaged rows first, the
// pass goes on to the readable rows behind them.
TEST_F(SyncEngineTest, ADamagedPayloadIsSetAsideWithoutHoldingBackTheOthers) {
    // With 100 damaged rows, the lowest sequences fill exactly one batch, which must not stop the
    // pass before the readable rows.
    struct Case {
        const char* name;
        int damagedFirst;  // damaged rows with the lowest sequences
    };
    for (const Case c : {Case{"one among readable rows", 1}, Case{"a whole batch", 100}}) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        statuses.clear();
        ackEverything();
        for (int i = 1; i <= c.damagedFirst; ++i) {
            // A truncated object that cannot be parsed.
            insert({.uid = "bad" + std::to_string(i), .sequence = i, .entityId = "b", .payload = "{\"id\": "});
        }
        insert({.uid = "good1", .sequence = 1000, .entityId = "g1"});
        insert({.uid = "bad-middle", .sequence = 1001, .entityId = "b", .payload = "not json"});
        insert({.uid = "good2", .sequence = 1002, .entityId = "g2"});
        // Valid JSON, but nested far past what any event has: refused, never decoded.
        insert({.uid = "bad-deep", .sequence = 1003, .entityId = "b",
                .payload = std::string(200000, '[') + std::string(200000, ']')});

        await(engine->flush());

        std::vector<std::string> sent;
        for (const auto& push : pushes()) {
            const json body = push.json();
            for (const json& event : body["events"]) {
                sent.push_back(event["event_uid"].get<std::string>());
            }
        }
        // Only the readable rows are ever sent, in sequence order.
        EXPECT_EQ(sent, (std::vector<std::string>{"good1", "good2"}));
        EXPECT_EQ(queueRow("good1").at("status"), "acked");
        EXPECT_EQ(queueRow("good2").at("status"), "acked");
        for (const std::string& bad : {std::string("bad1"), std::string("bad-middle")}) {
            const auto stored = queueRow(bad);
            EXPECT_EQ(stored.at("status"), "pending") << bad;
            EXPECT_EQ(stored.at("attempts"), "1") << bad;
            EXPECT_EQ(stored.at("last_error"), outbox::damagedPayloadError) << bad;
            // A damaged row is handled like a first failure: 1 attempt, the damaged-payload error
            // and the 4-second back-off for one attempt.
            EXPECT_EQ(stored.at("next_attempt_at"), isoIn(4s)) << bad;
            // The first characters show the stored payload is kept as it was, not rewritten.
            EXPECT_EQ(stored.at("payload").substr(0, 3), bad == "bad1" ? "{\"i" : "not") << bad;
        }
        EXPECT_EQ(queueRow("bad-deep").at("last_error"), outbox::damagedPayloadError);
        ASSERT_FALSE(statuses.empty());
        // The two readable rows were acknowledged. The damaged ones stay counted: 1 + 2 = 3, or
        // 100 + 2 = 102.
        EXPECT_EQ(statuses.back(), c.damagedFirst + 2);
        testkit::exec(*db, "DELETE FROM sync_queue");
    }
}

// Rows wait until their moment; the comparison of stored texts must agree with time.
TEST_F(SyncEngineTest, RowsAreSentOnceTheirMomentHasCome) {
    ackEverything();
    // "later" is due 5 seconds ahead. "now" is due at exactly the clock's time and counts as due.
    // "past" is failed but already due. "done" is acked and is never sent.
    insert({.uid = "later", .sequence = 1, .entityId = "l", .nextAttemptAt = isoIn(5s)});
    insert({.uid = "now", .sequence = 2, .entityId = "n", .nextAttemptAt = isoIn(0s)});
    insert({.uid = "past", .sequence = 3, .entityId = "p", .status = "failed",
            .nextAttemptAt = isoIn(-1s)});
    insert({.uid = "done", .sequence = 4, .entityId = "d", .status = "acked"});

    await(engine->flush());
    ASSERT_EQ(pushes().size(), 1u);
    std::vector<std::string> sent;
    const json body = pushes()[0].json();
    for (const json& e : body["events"]) {
        sent.push_back(e["event_uid"]);
    }
    EXPECT_EQ(sent, (std::vector<std::string>{"now", "past"}));
    // "later" is the one row left pending after the pass.
    EXPECT_EQ(statuses, std::vector<int>{1});

    // At 4999 ms, one millisecond short, "later" is still not due, so the stored texts must
    // compare at millisecond precision.
    env.clock->advance(4999ms);
    await(engine->flush());
    EXPECT_EQ(pushes().size(), 1u);

    env.clock->advance(1ms);
    await(engine->flush());
    EXPECT_EQ(pushes().size(), 2u);
    EXPECT_EQ(statuses.back(), 0);
}

// The server never takes a debt below 0, so the events of one customer must reach it in their
// order: a repayment that overtook the credit sale it pays off would be clipped and the sale
// owed again; a credit sale that overtook a repayment larger than the debt would escape the
// clip. Other events overtake as before.
TEST_F(SyncEngineTest, TheEventsOfOneCustomerTravelInTheirOrder) {
    ackEverything();
    const auto repayment = [](const char* id, const char* customer) {
        return json{{"id", id}, {"customer_id", customer}, {"amount", 1000.0}}.dump();
    };
    insert({.uid = "credit-c1", .sequence = 1, .entityId = "s1", .nextAttemptAt = isoIn(60s),
            .payload = json{{"id", "s1"}, {"customer_id", "c1"}}.dump()});
    insert({.uid = "new-c3", .sequence = 2, .entityType = "customer", .entityId = "c3",
            .nextAttemptAt = isoIn(60s), .payload = json{{"id", "c3"}}.dump()});
    insert({.uid = "repay-c1", .sequence = 3, .entityType = "customer_payment", .entityId = "r1",
            .payload = repayment("r1", "c1")});
    insert({.uid = "repay-c2", .sequence = 4, .entityType = "customer_payment", .entityId = "r2",
            .payload = repayment("r2", "c2")});
    insert({.uid = "repay-c3", .sequence = 5, .entityType = "customer_payment", .entityId = "r3",
            .payload = repayment("r3", "c3")});
    insert({.uid = "cash-sale", .sequence = 6, .entityId = "s2",
            .payload = json{{"id", "s2"}, {"customer_id", nullptr}}.dump()});
    insert({.uid = "credit-c2", .sequence = 7, .entityId = "s3",
            .payload = json{{"id", "s3"}, {"customer_id", "c2"}}.dump()});
    insert({.uid = "credit-c3", .sequence = 8, .entityId = "s4",
            .payload = json{{"id", "s4"}, {"customer_id", "c3"}}.dump()});

    // Groups the sent event uids by request, in the order the requests were made.
    const auto sent = [this] {
        std::vector<std::vector<std::string>> requests;
        for (const auto& request : pushes()) {
            requests.emplace_back();
            const json body = request.json();
            for (const json& event : body["events"]) {
                requests.back().push_back(event["event_uid"]);
            }
        }
        return requests;
    };
    await(engine->flush());
    // credit-c2 follows repay-c2 once that is acknowledged, in the next request of the pass.
    EXPECT_EQ(sent(), (std::vector<std::vector<std::string>>{{"repay-c2", "cash-sale"},
                                                             {"credit-c2"}}));

    // Once a customer's earlier events got through, the later ones follow in the same pass.
    env.clock->advance(60s);
    // Once the 60 seconds have passed, the two held rows go first. The events queued behind each
    // of them follow in the next request, and credit-c3 follows repay-c3 in the request after
    // that.
    await(engine->flush());
    EXPECT_EQ(sent(), (std::vector<std::vector<std::string>>{{"repay-c2", "cash-sale"},
                                                             {"credit-c2"},
                                                             {"credit-c1", "new-c3"},
                                                             {"repay-c1", "repay-c3"},
                                                             {"credit-c3"}}));
    EXPECT_EQ(statuses.back(), 0);
}

TEST_F(SyncEngineTest, RetryNowSendsBackedOffRowsAtOnce) {
    // The first flush fails with a 503 and backs the row off for 4 seconds, so the second flush
    // sends nothing.
    server.on("POST", "/api/v1/sync/push", ScriptedReply::json({{"message", "busy"}}, 503));
    insert({.uid = "r", .sequence = 1, .entityId = "r"});
    await(engine->flush());
    await(engine->flush());  // backing off: nothing is due
    ASSERT_EQ(pushes().size(), 1u);

    ackEverything();
    // retryNow sends the backed-off row at once, without advancing the clock.
    await(engine->retryNow());

    EXPECT_EQ(pushes().size(), 2u);
    EXPECT_EQ(queueRow("r").at("status"), "acked");
    EXPECT_EQ(statuses.back(), 0);
}

TEST_F(SyncEngineTest, ASecondFlushDuringAPassReturnsAtOnce) {
    // The 200 ms delay keeps the first pass in flight while the second flush is called.
    server.onRequest("POST", "/api/v1/sync/push", [](const RecordedRequest& r) {
        return answerAll(r, "applied").delayedBy(200ms);
    });
    insert({.uid = "q", .sequence = 1, .entityId = "q"});

    auto first = engine->flush();
    auto second = engine->flush();
    // The second flush is already finished when it returns. Only one request and one status result
    // from the two calls.
    EXPECT_TRUE(second.isReady());
    await(std::move(first));
    await(std::move(second));

    EXPECT_EQ(pushes().size(), 1u);
    EXPECT_EQ(statuses, std::vector<int>{0});
}

TEST_F(SyncEngineTest, RestartingLeavesOneTimerOfEachKindAndOneSubscription) {
    ackEverything();
    // Three starts must not add timers or subscriptions.
    for (int i = 0; i < 3; ++i) {  // sign-in, then unlock twice
        engine->start();
    }
    const auto timers = engine->findChildren<QTimer*>();
    ASSERT_EQ(timers.size(), 2);
    std::vector<int> intervals;
    for (QTimer* timer : timers) {
        EXPECT_TRUE(timer->isActive());
        intervals.push_back(timer->interval());
    }
    std::sort(intervals.begin(), intervals.end());
    // Two timers, at 30 and 45 seconds, and one connectivity subscription remain, and the start
    // reports a status without any flush being called.
    EXPECT_EQ(intervals, (std::vector<int>{30000, 45000}));
    EXPECT_EQ(connectivity->subscribers(), 1);
    EXPECT_TRUE(testkit::waitUntil([&] { return !statuses.empty(); }));

    // dispose removes both timers and the subscription.
    engine->dispose();
    EXPECT_TRUE(engine->findChildren<QTimer*>().isEmpty());
    EXPECT_EQ(connectivity->subscribers(), 0);
}

TEST_F(SyncEngineTest, ReconnectingPushesAndDownloads) {
    ackEverything();
    engine->start();
    // Waiting for the status from start means the next status can only come from the reconnect.
    ASSERT_TRUE(testkit::waitUntil([&] { return statuses.size() == 1; }));
    insert({.uid = "k", .sequence = 1, .entityId = "k"});

    // Going offline and then back online triggers a push of the new row and one catalog download.
    Q_EMIT source->changed(false);
    Q_EMIT source->changed(true);

    EXPECT_TRUE(testkit::waitUntil([&] { return !updates.empty() && statuses.size() == 2; }));
    EXPECT_EQ(pushes().size(), 1u);
    EXPECT_EQ(server.requests("GET", "/api/v1/products").size(), 1u);
    EXPECT_EQ(updates, std::vector<int>{1});
}

TEST_F(SyncEngineTest, OnlySuccessfulDownloadsCountAndOneRunsAtATime) {
    // Each successful download emits the running count of updates: 1, then 2.
    await(engine->pullCatalogNow());
    await(engine->pullCatalogNow());
    EXPECT_EQ(updates, (std::vector<int>{1, 2}));

    server.on("GET", "/api/v1/products", ScriptedReply::json({{"message", "down"}}, 500));
    // A failed download does not throw out of await and emits nothing, so the count stays at 2.
    await(engine->pullCatalogNow());  // swallowed
    EXPECT_EQ(updates.size(), 2u);

    server.clearRequests();
    server.on("GET", "/api/v1/products",
              ScriptedReply::json({{"data", json::array()}}).delayedBy(150ms));
    // The 150 ms delay keeps the first download in flight. The second call joins it, so one
    // request is made and one update is emitted.
    auto first = engine->pullCatalogNow();
    auto second = engine->pullCatalogNow();
    await(std::move(first));
    await(std::move(second));
    EXPECT_EQ(server.requests("GET", "/api/v1/products").size(), 1u);
    EXPECT_EQ(updates, (std::vector<int>{1, 2, 3}));
}

TEST_F(SyncEngineTest, ADisposedEngineEmitsNothing) {
    ackEverything();
    insert({.uid = "z", .sequence = 1, .entityId = "z"});
    engine->dispose();

    // After dispose, the calls still complete but emit no status or update, while the row is still
    // acknowledged.
    await(engine->flush());
    await(engine->refreshStatus());
    await(engine->pullCatalogNow());

    EXPECT_TRUE(statuses.empty());
    EXPECT_TRUE(updates.empty());
    EXPECT_EQ(queueRow("z").at("status"), "acked");  // its database work still finishes
}

TEST_F(SyncEngineTest, APassOutlivesItsLastOwner) {
    server.onRequest("POST", "/api/v1/sync/push", [](const RecordedRequest& r) {
        return answerAll(r, "applied").delayedBy(100ms);
    });
    insert({.uid = "o", .sequence = 1, .entityId = "o"});
    // The pass keeps running after dispose and after the last shared pointer to the engine is
    // dropped, and the row is still acknowledged.
    auto pass = engine->flush();
    engine->dispose();
    engine.reset();

    await(std::move(pass));
    EXPECT_EQ(queueRow("o").at("status"), "acked");
}

}  // namespace
}  // namespace savdix
