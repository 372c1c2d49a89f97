/*
 * Tests the shift feature: the helpers that read loosely typed server numbers, the readers for a
 * shift and its summary, and a ShiftController working through a ShiftRepository that talks to a
 * scripted HTTP server and a local database. The fixture builds one chain: an ApiClient aimed at
 * the scripted server, an AppDatabase in the test directory, a repository over both plus the test
 * clock, and a controller over the repository. Every controller test goes through that chain.
 * serveOpenShift is the usual first step and leaves the controller holding an open shift. The sale
 * helper writes sales and payments straight into the tables that the local summary reads.
 */
#include "core/common/errors.h"
#include "core/db/app_database.h"
#include "core/models/shift.h"
#include "core/net/api_client.h"
#include "core/net/network_manager_factory.h"
#include "core/shift/shift_controller.h"
#include "core/shift/shift_repository.h"
#include "testkit/await.h"
#include "testkit/db_rows.h"
#include "testkit/scripted_server.h"
#include "testkit/test_environment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>

namespace savdix {
namespace {

using json = nlohmann::ordered_json;
using testkit::await;
using testkit::ScriptedReply;
using testkit::ScriptedServer;

// Each case pairs a JSON value with what shiftNumber and shiftCount must make of it. Numbers and
// numeric strings are read, even with spaces around them, and anything else reads as 0. The count
// truncates toward zero, so 12.75 gives 12 and -3.9 gives -3. A string beyond a double's range
// ("1e400") gives 0 for both. 1e12 still reads as a number, but it is too large for the count,
// which gives 0.
TEST(ShiftNumberTest, ReadsServerMembersAsNumbers) {
    struct Case {
        json value;
        double number;
        int count;
    };
    const Case cases[] = {
        {nullptr, 0, 0},          {12, 12, 12},        {12.75, 12.75, 12},
        {"12.5", 12.5, 12},       {" 7 ", 7, 7},       {"abc", 0, 0},
        {true, 0, 0},             {json::object(), 0, 0}, {-3.9, -3.9, -3},
        {"1e400", 0, 0},          {1e12, 1e12, 0},
    };
    for (const Case& c : cases) {
        // Streaming the dumped input labels a failing case with the value that caused it.
        EXPECT_DOUBLE_EQ(shiftNumber(c.value), c.number) << c.value.dump();
        EXPECT_EQ(shiftCount(c.value), c.count) << c.value.dump();
    }
}

TEST(ShiftRecordTest, ReadsTheServerShift) {
    // This moment is passed to fromApi as the fallback opening time, so it is the expected
    // openedAt whenever opened_at is missing or cannot be parsed.
    const QDateTime now = QDateTime(QDate(2026, 3, 14), QTime(14, 30), QTimeZone::utc());
    struct Case {
        json object;
        QString id;
        double openingCash;
        bool open;
        QDateTime openedAt;
    };
    // A missing status counts as open. A numeric id becomes its decimal text (42 → "42"), and a
    // string opening_cash is read as a number. An ISO time with milliseconds and a Z suffix is
    // parsed as UTC, while "yesterday" falls back to now.
    const Case cases[] = {
        {{{"id", "s1"}, {"opening_cash", 50000}}, "s1", 50000, true, now},
        {{{"id", 42}, {"status", "closed"}, {"opening_cash", "1500"}}, "42", 1500, false, now},
        {{{"id", "s3"}, {"status", "open"}, {"opened_at", "2026-03-14T08:00:00.000Z"}}, "s3", 0,
         true, QDateTime(QDate(2026, 3, 14), QTime(8, 0), QTimeZone::utc())},
        {{{"id", "s4"}, {"opened_at", "yesterday"}}, "s4", 0, true, now},
    };
    for (const Case& c : cases) {
        const Shift shift = Shift::fromApi(c.object, now);
        EXPECT_EQ(shift.id, c.id) << c.object.dump();
        EXPECT_DOUBLE_EQ(shift.openingCash, c.openingCash) << c.object.dump();
        EXPECT_EQ(shift.isOpen(), c.open) << c.object.dump();
        EXPECT_EQ(shift.openedAt, c.openedAt) << c.object.dump();
    }
    // An object without an id, and a value that is not an object at all, are refused with
    // FormatError rather than read as an empty shift.
    EXPECT_THROW(Shift::fromApi(json{{"status", "open"}}, now), FormatError);
    EXPECT_THROW(Shift::fromApi(json("s1"), now), FormatError);
}

TEST(ShiftRecordTest, ReadsTheServerSummary) {
    // The fields come in mixed forms: a null count reads 0, a total given as a string is read, and
    // the absent expected_cash stays at its default of 0.
    const ShiftSummary summary = ShiftSummary::fromApi(
        {{"sales_count", 3}, {"total_sales", "45000"}, {"refund_count", nullptr},
         {"cash_sales", 30000.5}, {"by_payment", {{"cash", 30000.5}, {"card", "14999.5"}}}});
    EXPECT_EQ(summary.salesCount, 3);
    EXPECT_DOUBLE_EQ(summary.totalSales, 45000);
    EXPECT_EQ(summary.refundCount, 0);
    EXPECT_DOUBLE_EQ(summary.cashSales, 30000.5);
    EXPECT_DOUBLE_EQ(summary.expectedCash, 0);
    // The server's order, not the alphabet's.
    using Totals = std::vector<std::pair<QString, double>>;
    EXPECT_EQ(summary.byPayment, (Totals{{QStringLiteral("cash"), 30000.5},
                                         {QStringLiteral("card"), 14999.5}}));
    // A null summary equals a default one, and a by_payment that is not an object yields no totals
    // rather than an exception.
    EXPECT_EQ(ShiftSummary::fromApi(nullptr), ShiftSummary{});
    EXPECT_TRUE(ShiftSummary::fromApi({{"by_payment", "none"}}).byPayment.empty());
}

// Members are initialised in declaration order. The constructor's initialisers read env and
// server, so those must stay declared above api. The controller comes last because it takes the
// repository.
class ShiftTest : public ::testing::Test {
protected:
    ShiftTest()
        : api(std::make_shared<ApiClient>(env.store, makeDirectNetworkManager(),
                                          ApiClient::Options{server.url("/api/v1"), {}})),
          db(std::make_shared<AppDatabase>(
              env.dir.file(QString::fromLatin1(AppDatabase::fileName)))),
          repository(std::make_shared<ShiftRepository>(api, db, env.clock)),
          controller(repository) {}

    // Scripts a current open shift sh-1 with 50000 opening cash and 2 sales, then refreshes. The
    // ASSERT inside this helper ends only the helper, not the calling test.
    void serveOpenShift() {
        server.on("GET", "/api/v1/shifts/current",
                  ScriptedReply::json({{"shift", {{"id", "sh-1"}, {"opening_cash", 50000},
                                                  {"status", "open"}}},
                                       {"summary", {{"sales_count", 2}}}}));
        await(controller.refresh());
        ASSERT_TRUE(controller.state().hasOpen());
    }

    // Writes one sale of the given type and total for the shift, stamped at a fixed time, plus one
    // payment row per entry. Payment ids are the sale id plus -p1, -p2 and so on, so they stay
    // distinct across sales.
    void sale(const std::string& id, const std::string& shift, const std::string& type,
              double total, const std::vector<std::pair<std::string, double>>& payments) {
        testkit::exec(*db, "INSERT INTO sales (id, branch_id, terminal_id, shift_id, cashier_id, "
                           "type, total, sold_at) VALUES ('" + id + "', 'b1', 't1', '" + shift +
                               "', 'u1', '" + type + "', " + std::to_string(total) +
                               ", '2026-03-14T09:00:00.000Z')");
        int n = 0;
        for (const auto& [method, amount] : payments) {
            testkit::exec(*db, "INSERT INTO payments (id, sale_id, method, amount) VALUES ('" +
                                   id + "-p" + std::to_string(++n) + "', '" + id + "', '" +
                                   method + "', " + std::to_string(amount) + ")");
        }
    }

    testkit::TestEnvironment env;
    ScriptedServer server;
    std::shared_ptr<ApiClient> api;
    std::shared_ptr<AppDatabase> db;
    std::shared_ptr<ShiftRepository> repository;
    ShiftController controller;
};

TEST_F(ShiftTest, RefreshFollowsWhatTheServerReports) {
    serveOpenShift();
    EXPECT_EQ(controller.state().shift->id, "sh-1");
    EXPECT_EQ(controller.state().summary.salesCount, 2);
    EXPECT_FALSE(controller.state().busy);

    // A null shift and a reply with no shift member must both count as "no shift".
    const json noShift[] = {json{{"shift", nullptr}}, json::object()};
    for (const json& answer : noShift) {
        // Reopening sh-1 first makes each answer clear a held shift. It is not enough for the
        // state to already be empty, and the whole state, summary included, must return to its
        // default.
        serveOpenShift();
        server.on("GET", "/api/v1/shifts/current", ScriptedReply::json(answer));
        await(controller.refresh());
        EXPECT_EQ(controller.state(), ShiftState{}) << answer.dump();
        EXPECT_FALSE(controller.state().hasOpen());
    }

    // A closed shift is still held in the state, but hasOpen turns false.
    server.on("GET", "/api/v1/shifts/current",
              ScriptedReply::json({{"shift", {{"id", "sh-2"}, {"status", "closed"}}}}));
    await(controller.refresh());
    ASSERT_TRUE(controller.state().shift.has_value());
    EXPECT_FALSE(controller.state().hasOpen());
}

TEST_F(ShiftTest, OpenSendsTheTillAndHoldsTheNewShift) {
    server.on("POST", "/api/v1/shifts/open",
              ScriptedReply::json({{"shift", {{"id", 7}, {"opening_cash", 50000.0}}}}, 201));

    const Outcome<Shift> opened = await(controller.open("b1", "t1", 50000));
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(opened.value().id, "7");

    const auto sent = server.requests("POST", "/api/v1/shifts/open");
    ASSERT_EQ(sent.size(), 1u);
    // The body lists branch, terminal and opening cash in that order, with the cash written as a
    // double ("50000.0") even though it was passed as a whole number.
    EXPECT_EQ(sent[0].body, R"({"branch_id":"b1","terminal_id":"t1","opening_cash":50000.0})");
    EXPECT_TRUE(controller.state().hasOpen());
    EXPECT_EQ(controller.state().shift->id, "7");
    // A newly opened shift starts with a default summary; nothing is carried over from the reply.
    EXPECT_EQ(controller.state().summary, ShiftSummary{});
}

TEST_F(ShiftTest, CloseReturnsTheServerSummaryAndForgetsTheShift) {
    serveOpenShift();
    server.on("POST", "/api/v1/shifts/sh-1/close",
              ScriptedReply::json({{"summary", {{"sales_count", 4}, {"expected_cash", 90000}}}}));

    // The counted cash goes to the held shift's close path. The summary returned is the server's,
    // including its expected cash, and the controller then forgets the shift.
    const Outcome<ShiftSummary> summary = await(controller.close(88000));

    ASSERT_TRUE(summary.ok());
    EXPECT_EQ(summary.value().salesCount, 4);
    EXPECT_DOUBLE_EQ(summary.value().expectedCash, 90000);
    EXPECT_EQ(server.requests("POST", "/api/v1/shifts/sh-1/close").at(0).body,
              R"({"counted_cash":88000.0})");
    EXPECT_EQ(controller.state(), ShiftState{});
}

TEST_F(ShiftTest, CloseWithoutAShiftSendsNothing) {
    // With no shift held, close fails with an ignored failure rather than an error and sends no
    // request at all.
    const Outcome<ShiftSummary> closed = await(controller.close(1000));
    EXPECT_FALSE(closed.ok());
    EXPECT_TRUE(closed.failure().isIgnored());
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(controller.state(), ShiftState{});
}

TEST_F(ShiftTest, AShiftIdCannotLeaveItsPathSegment) {
    server.on("GET", "/api/v1/shifts/current",
              ScriptedReply::json({{"shift", {{"id", "../../auth/x?y"}}}}));
    await(controller.refresh());
    // This route is scripted at the raw text of the id. The assertion below shows the close never
    // reaches it, because the id travels percent-encoded.
    server.on("POST", "/api/v1/shifts/../../auth/x?y/close", ScriptedReply::json({}));

    await(controller.close(1));

    const auto sent = server.requests();
    ASSERT_EQ(sent.size(), 2u);
    // The second recorded request is the close, after the refresh. Slashes and the question mark
    // in the id are percent-encoded, so the whole id stays a single path segment.
    EXPECT_EQ(sent[1].target, "/api/v1/shifts/..%2F..%2Fauth%2Fx%3Fy/close");
}

// Each failure becomes the state's error text; the shift in hand stays.
TEST_F(ShiftTest, FailuresBecomeTheCashiersText) {
    enum class Call { refresh, open, close };
    struct Case {
        Call call;
        ScriptedReply reply;
        QString text;
    };
    // An error reply with a message gives a text with the HTTP status and that message. A null
    // message falls back to the "error" member. A non-JSON 500 and a 503 without a message get a
    // generic server text with the status. A dropped connection gets its own text. A reply that
    // parses but lacks the expected shape gets a fallback text specific to the call that was made.
    const Case cases[] = {
        {Call::open, ScriptedReply::json({{"message", "Kassada ochiq smena bor"}}, 422),
         QStringLiteral("Xato (422): Kassada ochiq smena bor")},
        {Call::open, ScriptedReply::json({{"message", nullptr}, {"error", "conflict"}}, 409),
         QStringLiteral("Xato (409): conflict")},
        {Call::close, ScriptedReply::text("<html>oops</html>", 500, "text/html"),
         QStringLiteral("Server xatosi (500)")},
        {Call::refresh, ScriptedReply::json({{"errors", json::array()}}, 503),
         QStringLiteral("Server xatosi (503)")},
        {Call::refresh, ScriptedReply::drop(), QStringLiteral("Internetga ulanib bo\u02BBlmadi")},
        {Call::refresh, ScriptedReply::malformedJson(),
         QStringLiteral("Smena holatini olishda xato")},
        {Call::refresh, ScriptedReply::json({{"shift", "open"}}),
         QStringLiteral("Smena holatini olishda xato")},
        {Call::open, ScriptedReply::json({{"ok", true}}, 201),
         QStringLiteral("Smena ochishda xato")},
        {Call::close, ScriptedReply::malformedJson(), QStringLiteral("Smena yopishda xato")},
    };
    for (const Case& c : cases) {
        // Each case starts from a freshly opened sh-1 with a summary of 2 sales, so before always
        // holds a shift that a failure must not disturb.
        serveOpenShift();
        const ShiftState before = controller.state();
        Failure failure;
        switch (c.call) {
        case Call::refresh:
            server.on("GET", "/api/v1/shifts/current", c.reply);
            failure = await(controller.refresh()).failure();
            break;
        case Call::open:
            server.on("POST", "/api/v1/shifts/open", c.reply);
            failure = await(controller.open("b1", "t1", 0)).failure();
            break;
        case Call::close:
            server.on("POST", "/api/v1/shifts/sh-1/close", c.reply);
            failure = await(controller.close(0)).failure();
            break;
        }
        // The failure must be an error, not an ignored failure, and its exact text is copied into
        // the state's error.
        EXPECT_TRUE(failure.isError()) << c.text.toStdString();
        EXPECT_EQ(failure.text, c.text);
        EXPECT_EQ(controller.state().error, c.text);
        EXPECT_FALSE(controller.state().busy) << c.text.toStdString();
        EXPECT_EQ(controller.state().shift, before.shift) << c.text.toStdString();
        EXPECT_EQ(controller.state().summary, before.summary) << c.text.toStdString();
    }
}

// A refresh reports what the server said at some moment; an opening started meanwhile is
// newer. Whichever of the two the server answers last, the opened shift stands.
TEST_F(ShiftTest, ASlowRefreshNeverUndoesANewerOpen) {
    enum class Slow { refresh, open };
    // Each round first closes the shift, so only the racing calls can produce an open one.
    for (const Slow slow : {Slow::refresh, Slow::open}) {
        serveOpenShift();
        server.on("POST", "/api/v1/shifts/sh-1/close", ScriptedReply::json({}));
        ASSERT_TRUE(await(controller.close(0)).ok());

        // The slow call's answer is held on the server until the test lets it go.
        auto release = std::make_shared<std::promise<void>>();
        auto arrived = std::make_shared<std::atomic<bool>>(false);
        // Records that the request has reached the server, then blocks until the test sets the
        // promise. The reply it returns is discarded by the wrapper below.
        const testkit::ScriptedServer::Handler held =
            [released = release->get_future().share(), arrived](const auto&) {
                arrived->store(true);
                released.wait();
                return ScriptedReply{};
            };
        const ScriptedReply noShift = ScriptedReply::json({{"shift", nullptr}});
        const ScriptedReply newShift = ScriptedReply::json({{"shift", {{"id", "sh-9"}}}}, 201);
        // Wraps the blocking handler so that the real reply goes out only after release.
        const auto answer = [held](ScriptedReply reply) {
            return [held, reply](const testkit::RecordedRequest& request) {
                held(request);
                return reply;
            };
        };

        // The starting values (success and an ignored failure) are the opposite of what the
        // assertions expect, so a branch that skipped an assignment would be caught.
        Outcome<void> refreshed = Outcome<void>::success();
        Outcome<Shift> opened = Outcome<Shift>::failed(Failure::ignored());
        // Slow refresh: the refresh is held at the server while an open runs to completion. The
        // refresh's "no shift" answer then arrives after the open and must not clear sh-9.
        if (slow == Slow::refresh) {
            server.onRequest("GET", "/api/v1/shifts/current", answer(noShift));
            server.on("POST", "/api/v1/shifts/open", newShift);
            auto refresh = controller.refresh();
            ASSERT_TRUE(testkit::waitUntil([&] { return arrived->load(); }));
            opened = await(controller.open("b1", "t1", 1000));
            release->set_value();
            refreshed = await(std::move(refresh));
        } else {
            // Slow open: a whole refresh is answered with "no shift" while the open is held. The
            // refresh must leave the pending open alone, and the open's reply must still take
            // effect.
            server.on("GET", "/api/v1/shifts/current", noShift);
            server.onRequest("POST", "/api/v1/shifts/open", answer(newShift));
            auto open = controller.open("b1", "t1", 1000);
            ASSERT_TRUE(testkit::waitUntil([&] { return arrived->load(); }));
            refreshed = await(controller.refresh());
            release->set_value();
            opened = await(std::move(open));
        }

        const char* label = slow == Slow::refresh ? "slow refresh" : "slow open";
        ASSERT_TRUE(opened.ok()) << label;
        // In both orders the refresh is reported as ignored: its answer is dropped, neither
        // applied nor shown as an error.
        EXPECT_TRUE(refreshed.failure().isIgnored()) << label;
        ASSERT_TRUE(controller.state().hasOpen()) << label;
        EXPECT_EQ(controller.state().shift->id, "sh-9") << label;
        EXPECT_FALSE(controller.state().busy) << label;
    }
}

// Sales of several shifts sit in one table; each summary takes only its own.
TEST_F(ShiftTest, LocalSummaryCountsOnlyItsShiftsSalesAndCash) {
    // sh-a has two cash sales of 10000 and a cash refund of 3000. sh-b has a sale split 15000 card
    // and 10000 cash, a 5000 credit sale and a card refund of 1000.
    sale("a1", "sh-a", "sale", 10000, {{"cash", 10000}});
    sale("a2", "sh-a", "sale", 10000, {{"cash", 10000}});
    sale("ar", "sh-a", "refund", 3000, {{"cash", 3000}});

    sale("b1", "sh-b", "sale", 25000, {{"card", 15000}, {"cash", 10000}});
    sale("b2", "sh-b", "sale", 5000, {{"credit", 5000}});
    sale("br", "sh-b", "refund", 1000, {{"card", 1000}});

    struct Case {
        std::string shift;
        double openingCash;
        ShiftSummary expected;
    };
    // For sh-a, two sales make 20000. The 3000 cash refund leaves 17000 in cash, and adding the
    // 50000 opening cash gives 67000 expected. The per-method totals count only sales, so cash
    // stays at 20000. For sh-b the refund was by card, so cash and expected cash are both 10000. A
    // shift with no sales expects just its opening cash.
    const Case cases[] = {
        {"sh-a", 50000, {2, 20000, 1, 3000, 17000, 67000, {{QStringLiteral("cash"), 20000}}}},
        {"sh-b", 0, {2, 30000, 1, 1000, 10000, 10000,
                     {{QStringLiteral("card"), 15000}, {QStringLiteral("cash"), 10000},
                      {QStringLiteral("credit"), 5000}}}},
        {"sh-none", 5000, {0, 0, 0, 0, 0, 5000, {}}},
    };
    for (const Case& c : cases) {
        const ShiftSummary summary =
            await(repository->localSummary(QString::fromStdString(c.shift), c.openingCash));
        EXPECT_EQ(summary, c.expected) << c.shift;
    }
}

}  // namespace
}  // namespace savdix
