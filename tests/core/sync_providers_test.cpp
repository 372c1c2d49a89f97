/*
 * Checks how sync-related providers react to sign-in changes. SessionDriver stands in for the auth
 * controller and sets states directly. The fixture points the API client at a scripted server that
 * answers each push after 50 ms and marks every event as applied. The tests check three things:
 * the engine is rebuilt for each session, the status and catalog holders are rebuilt with it, and
 * the debt list is filtered by the signed-in branch.
 */
#include "core/auth/auth_providers.h"
#include "core/customers/customer_providers.h"
#include "core/net/api_client.h"
#include "core/providers/app_providers.h"
#include "core/sync/sync_providers.h"
#include "testkit/await.h"
#include "testkit/db_rows.h"
#include "testkit/scripted_server.h"
#include "testkit/test_environment.h"

#include <gtest/gtest.h>

#include <chrono>

namespace savdix {
namespace {

using json = nlohmann::ordered_json;
using namespace std::chrono_literals;
using testkit::await;
using testkit::RecordedRequest;
using testkit::ScriptedReply;

// Moves the sign-in state the way the real controller's steps would.
class SessionDriver : public AuthController {
public:
    // Replaces the whole session with a fixed cashier at the given branch and terminal, so signing
    // in after signOut stands for a new sign-in at another till.
    void signIn(const QString& branch, const QString& terminal) {
        AuthState next = state().copyWith(AuthStatus::loggedIn);
        next.session = PosSession{"u1", "Kassir", "1001", branch, std::nullopt, terminal, "Kassa"};
        setState(next);
    }
    // Leaves the state with no session, hence no terminal id.
    void signOut() {
        AuthState next = state().copyWith(AuthStatus::loggedOut);
        next.session.reset();
        setState(next);
    }
};

class SyncProvidersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Stores the base URL before anything is read from the container.
        env.store->put(QString::fromLatin1(ApiClient::baseUrlKey), server.url("/api/v1"));
        // Makes every provider that reads authProvider get this driver, so the tests' signIn and
        // signOut calls reach the sync providers.
        container->overrideWith(authProvider, auth);
        // Echoing each event_uid as applied empties the queue after a push. The 50 ms delay keeps
        // a flush pending long enough for a test to change the session mid-request.
        server.onRequest("POST", "/api/v1/sync/push", [](const RecordedRequest& request) {
            const json body = request.json();
            json results = json::array();
            for (const json& event : body["events"]) {
                results.push_back({{"event_uid", event["event_uid"]}, {"status", "applied"}});
            }
            return ScriptedReply::json({{"results", results}}).delayedBy(50ms);
        });
    }

    // Writes a queued sale event straight into sync_queue, where the engine pushes from. Only uid
    // and sequence vary.
    void queueEvent(const std::string& uid, int sequence) {
        testkit::exec(*container->read(dbProvider),
                      "INSERT INTO sync_queue (event_uid, sequence, entity_type, entity_id, "
                      "operation, payload, created_at) VALUES ('" + uid + "', " +
                          std::to_string(sequence) +
                          ", 'sale', 's', 'create', '{}', '2026-03-14T09:00:00.000Z')");
    }

    // Terminal ids of the push requests, in the order the server received them, which shows which
    // engine sent each batch.
    std::vector<std::string> pushedTerminals() {
        std::vector<std::string> terminals;
        for (const auto& request : server.requests("POST", "/api/v1/sync/push")) {
            terminals.push_back(request.json()["terminal_id"]);
        }
        return terminals;
    }

    testkit::TestEnvironment env;
    testkit::ScriptedServer server;
    std::unique_ptr<ProviderContainer> container = env.makeContainer();
    // Held by the fixture and the container alike, so the tests drive the same instance the
    // providers observe.
    std::shared_ptr<SessionDriver> auth = std::make_shared<SessionDriver>();
};

// With no session the engine has an empty terminal id and repeated reads return the same instance.
// Each sign-in change disposes that engine and builds a new one.
TEST_F(SyncProvidersTest, EverySignInChangeGetsAFreshEngineForItsTerminal) {
    const auto signedOut = container->read(syncEngineProvider);
    EXPECT_EQ(signedOut->terminalId(), "");
    EXPECT_EQ(container->read(syncEngineProvider), signedOut);

    auth->signIn("b1", "t1");
    EXPECT_TRUE(signedOut->isDisposed());
    const auto first = container->read(syncEngineProvider);
    EXPECT_EQ(first->terminalId(), "t1");
    EXPECT_FALSE(first->isDisposed());

    // Sign out while a pass of the first engine is running, then sign in at another till.
    queueEvent("e1", 1);
    // This push of e1 is still waiting on the delayed reply while the session switches from t1 to
    // t2.
    auto running = first->flush();
    auth->signOut();
    auth->signIn("b1", "t2");
    const auto second = container->read(syncEngineProvider);
    EXPECT_TRUE(first->isDisposed());
    EXPECT_EQ(second->terminalId(), "t2");

    // The request already sent carries t1, and only afterwards does the t2 engine push e2, giving
    // the order t1 then t2.
    await(std::move(running));
    queueEvent("e2", 2);
    await(second->flush());
    EXPECT_EQ(pushedTerminals(), (std::vector<std::string>{"t1", "t2"}));
}

// The status holder stays loading until its engine reports. With e1 queued, refreshStatus gives
// pending 1, and a catalogUpdates signal value reaches the updates holder.
TEST_F(SyncProvidersTest, StatusAndCatalogStreamsFollowTheCurrentEngine) {
    auth->signIn("b1", "t1");
    auto status = container->read(syncStatusProvider);
    auto updates = container->read(catalogUpdatesProvider);
    EXPECT_TRUE(status->state().isLoading());
    queueEvent("e1", 1);

    const auto first = container->read(syncEngineProvider);
    await(first->refreshStatus());
    ASSERT_TRUE(status->state().hasValue());
    EXPECT_EQ(status->state().value->pending, 1);
    Q_EMIT first->catalogUpdates(4);
    EXPECT_EQ(updates->state().value, 4);

    auth->signOut();
    auth->signIn("b1", "t2");
    // Re-read after the session change because the holders were rebuilt for the new engine and
    // start loading again.
    status = container->read(syncStatusProvider);
    updates = container->read(catalogUpdatesProvider);
    EXPECT_TRUE(status->state().isLoading());
    await(first->refreshStatus());  // disposed: silent
    EXPECT_TRUE(status->state().isLoading());

    // e1 is still queued, so flushing the new engine pushes it. The server applies it and the
    // status then reports pending 0.
    await(container->read(syncEngineProvider)->flush());
    ASSERT_TRUE(status->state().hasValue());
    EXPECT_EQ(status->state().value->pending, 0);
    Q_EMIT container->read(syncEngineProvider)->catalogUpdates(1);
    EXPECT_EQ(updates->state().value, 1);
}

// Signed out, the list holds debtors from every branch, c2 (500) before c1 (100). c3 with zero
// debt is left out. At b1 only c1 remains.
TEST_F(SyncProvidersTest, TheDebtListBelongsToTheSignedInBranch) {
    auto db = container->read(dbProvider);
    testkit::exec(*db, "INSERT INTO customers (id, name, branch_id, debt_balance) VALUES "
                       "('c1', 'A', 'b1', 100), ('c2', 'B', 'b2', 500), ('c3', 'C', 'b1', 0)");
    const auto idsOf = [&] {
        auto holder = container->read(customersWithDebtProvider);
        // The holder loads asynchronously. If the wait times out, the expectation fails and
        // value_or yields an empty list.
        EXPECT_TRUE(testkit::waitUntil([&] { return !holder->state().isLoading(); }));
        std::vector<QString> ids;
        for (const Customer& c : holder->state().value.value_or(std::vector<Customer>{})) {
            ids.push_back(c.id);
        }
        return ids;
    };
    EXPECT_EQ(idsOf(), (std::vector<QString>{"c2", "c1"}));
    auth->signIn("b1", "t1");
    EXPECT_EQ(idsOf(), (std::vector<QString>{"c1"}));
}

}  // namespace
}  // namespace savdix
