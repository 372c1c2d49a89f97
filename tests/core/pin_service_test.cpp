/*
 * Checks PinService, which has the server verify a cashier's PIN once, then stores a salted hash
 * with its owner and checks later attempts locally. The tests cover hashing, the switch from
 * server to local checking, clear, recovery from a stored value that is not a hash, and the wait
 * after too many misses in a row, timed by the environment's test clock.
 */
#include "core/auth/pin_service.h"
#include "core/net/api_client.h"
#include "core/net/network_manager_factory.h"
#include "testkit/await.h"
#include "testkit/scripted_server.h"
#include "testkit/test_environment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace savdix {
namespace {

using namespace std::chrono_literals;
using testkit::await;
using testkit::ScriptedReply;

class PinServiceTest : public ::testing::Test {
protected:
    // By default the scripted server accepts any PIN, so a verify that reaches it returns true.
    PinServiceTest() {
        server.on("POST", "/api/v1/auth/verify-pin", ScriptedReply::json({{"valid", true}}));
    }

    // Each service shares the environment's store and clock, so tests can seed stored values and
    // advance time.
    std::shared_ptr<PinService> service(PinPolicy policy = {}) {
        return std::make_shared<PinService>(env.store, api, env.clock, policy);
    }
    // Returns the value stored under the PIN key, or an empty string when nothing is stored.
    QString stored() const { return env.store->values().value(QString::fromLatin1(PinService::pinKey)); }
    std::size_t requests() const { return server.requests("POST", "/api/v1/auth/verify-pin").size(); }

    testkit::TestEnvironment env;
    testkit::ScriptedServer server;
    std::shared_ptr<ApiClient> api = std::make_shared<ApiClient>(
        env.store, makeDirectNetworkManager(), ApiClient::Options{server.url("/api/v1"), {}});
};

// hashPin takes a new salt on each call, so two hashes of the same PIN differ yet both match it. A
// plain PIN is not a hash and matches nothing.
TEST_F(PinServiceTest, TheSamePinIsStoredUnderADifferentSaltEachTime) {
    const QString first = PinService::hashPin(QStringLiteral("4321"));
    const QString second = PinService::hashPin(QStringLiteral("4321"));
    EXPECT_NE(first, second);
    EXPECT_TRUE(PinService::isHash(first));
    EXPECT_TRUE(PinService::matchesHash(first, QStringLiteral("4321")));
    EXPECT_TRUE(PinService::matchesHash(second, QStringLiteral("4321")));
    EXPECT_FALSE(PinService::matchesHash(first, QStringLiteral("43210")));
    EXPECT_FALSE(PinService::matchesHash(QStringLiteral("4321"), QStringLiteral("4321")));
}

// After one server approval, later checks for the same cashier stay local even when the server
// would now refuse. The stored value never holds the PIN in clear. clear empties the store, so the
// next check goes to the server again, which now refuses.
TEST_F(PinServiceTest, AcceptedOnceByTheServerThenCheckedHereAndForgottenByClear) {
    auto pins = service();
    EXPECT_EQ(await(pins->verify(QStringLiteral("4321"), QStringLiteral("K001"))), true);
    EXPECT_EQ(requests(), 1u);
    EXPECT_FALSE(stored().contains(QStringLiteral("4321")));
    // Even a PIN changed on the server meanwhile: the till decides for this cashier now.
    server.on("POST", "/api/v1/auth/verify-pin", ScriptedReply::json({{"valid", false}}));
    EXPECT_EQ(await(pins->verify(QStringLiteral("4321"), QStringLiteral("K001"))), true);
    EXPECT_EQ(await(pins->verify(QStringLiteral("9999"), QStringLiteral("K001"))), false);
    EXPECT_EQ(requests(), 1u);

    await(pins->clear());
    EXPECT_TRUE(env.store->values().isEmpty());
    EXPECT_EQ(await(pins->verify(QStringLiteral("4321"), QStringLiteral("K001"))), false);
    EXPECT_EQ(requests(), 2u);
}

// A stored value that fails isHash is ignored and the server is asked instead; its approval
// replaces the value with a real hash.
TEST_F(PinServiceTest, AStoredValueThatIsNoPinLetsTheServerDecide) {
    env.store->put(QString::fromLatin1(PinService::pinKey), QStringLiteral("garbage\n"));
    env.store->put(QString::fromLatin1(PinService::ownerKey), QStringLiteral("K001"));
    EXPECT_EQ(await(service()->verify(QStringLiteral("4321"), QStringLiteral("K001"))), true);
    EXPECT_EQ(requests(), 1u);
    EXPECT_TRUE(PinService::matchesHash(stored(), QStringLiteral("4321")));
}

// With three misses allowed, a correct PIN resets the count, and the third miss in a row starts a
// 5 s wait. During the wait even the right PIN is refused. Because a hash is already stored, none
// of these checks reach the server.
TEST_F(PinServiceTest, MissesInARowMakeItWaitAndARightPinStartsTheCountAgain) {
    env.store->put(QString::fromLatin1(PinService::pinKey), PinService::hashPin(QStringLiteral("2580")));
    env.store->put(QString::fromLatin1(PinService::ownerKey), QStringLiteral("K001"));
    auto pins = service(PinPolicy{.missesBeforeWait = 3, .wait = 5s});
    const auto verify = [&](const char* pin) {
        return await(pins->verify(QString::fromLatin1(pin), QStringLiteral("K001")));
    };

    EXPECT_EQ(verify("1111"), false);
    EXPECT_EQ(verify("1111"), false);
    EXPECT_EQ(verify("2580"), true);  // the count starts again
    EXPECT_EQ(pins->waitLeft(), 0ms);
    EXPECT_EQ(verify("1111"), false);
    EXPECT_EQ(verify("1111"), false);
    EXPECT_EQ(pins->waitLeft(), 0ms);
    EXPECT_EQ(verify("1111"), false);
    EXPECT_EQ(pins->waitLeft(), 5000ms);

    // While it waits not even the right PIN is checked.
    env.clock->advance(4s);
    EXPECT_EQ(pins->waitLeft(), 1000ms);
    EXPECT_EQ(verify("2580"), false);
    env.clock->advance(1s);
    EXPECT_EQ(pins->waitLeft(), 0ms);
    EXPECT_EQ(verify("2580"), true);
    EXPECT_EQ(requests(), 0u);
}

}  // namespace
}  // namespace savdix
