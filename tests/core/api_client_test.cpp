/*
 * Checks how ApiClient picks, cleans and stores its server address and tokens in a
 * MemorySecureStore, using a ScriptedServer whose own URL is the default address. The fixture
 * builds the client over a shared store, so each test can seed the store before the first call and
 * then read back exactly what the client wrote. Parameterized suites cover reading the stored
 * address, with its one-time migration away from old test addresses, and setting a new one.
 * Further tests check that clearing removes only the tokens and that the provider hands out one
 * shared client.
 */
#include "core/net/api_client.h"
#include "core/net/net_providers.h"
#include "core/net/network_manager_factory.h"
#include "platform/store/memory_secure_store.h"
#include "testkit/await.h"
#include "testkit/scripted_server.h"
#include "testkit/test_environment.h"

#include <gtest/gtest.h>

#include <optional>

namespace savdix {
namespace {

using testkit::await;
using testkit::ScriptedReply;
using testkit::ScriptedServer;

class ApiClientTest : public ::testing::Test {
protected:
    // The default address comes from server.url, so server must be declared before api, because
    // members are built in declaration order. For the same reason, store has to exist before api
    // takes it.
    ApiClientTest() : api(store, makeDirectNetworkManager(), {defaultUrl(), {}}) {
        server.on("GET", "/api/v1/ping", ScriptedReply::json({{"pong", true}}));
    }

    QString defaultUrl() const { return server.url("/api/v1"); }
    // Tells an absent key (nullopt) apart from one stored with empty text, which the deletion and
    // migration checks depend on.
    std::optional<QString> stored(const char* key) const {
        const auto found = store->values().constFind(QString::fromLatin1(key));
        if (found == store->values().cend()) {
            return std::nullopt;
        }
        return *found;
    }

    ScriptedServer server;
    std::shared_ptr<MemorySecureStore> store = std::make_shared<MemorySecureStore>();
    ApiClient api;
};

struct BaseUrlCase {
    const char* name;
    std::optional<QString> storedUrl;
    std::optional<QString> flag;
    bool expectDefault;           // else the stored address comes back as stored
    bool expectMigrationWritten;  // the default and the flag were written
};

// Lets gtest print a failing case by its name instead of its raw bytes.
void PrintTo(const BaseUrlCase& c, std::ostream* os) { *os << c.name; }

class BaseUrlTest : public ApiClientTest, public ::testing::WithParamInterface<BaseUrlCase> {};

TEST_P(BaseUrlTest, ChoosesAndMigratesTheAddress) {
    const BaseUrlCase& c = GetParam();
    if (c.storedUrl) {
        store->put(QString::fromLatin1(ApiClient::baseUrlKey), *c.storedUrl);
    }
    if (c.flag) {
        store->put(QString::fromLatin1(ApiClient::baseUrlMigratedKey), *c.flag);
    }
    // Snapshot of the seeded store, so the cases without migration can show that reading the
    // address wrote nothing at all.
    const auto before = store->values();

    const QString url = await(api.baseUrl());

    EXPECT_EQ(url, c.expectDefault ? defaultUrl() : *c.storedUrl);
    if (c.expectMigrationWritten) {
        EXPECT_EQ(stored(ApiClient::baseUrlKey), defaultUrl());
        EXPECT_EQ(stored(ApiClient::baseUrlMigratedKey), QStringLiteral("1"));
    } else {
        EXPECT_EQ(store->values(), before) << "nothing may be written";
    }
}

// The generator turns each case name into the test's name suffix, which gtest accepts only with
// letters, digits and underscores. A blank stored address counts as none. An old test address is
// replaced by the default and the flag is written. A flag already set keeps whatever is stored,
// even an old test address.
INSTANTIATE_TEST_SUITE_P(
    Cases, BaseUrlTest,
    ::testing::Values(
        BaseUrlCase{"nothing_stored", std::nullopt, std::nullopt, true, false},
        BaseUrlCase{"blank_stored", QStringLiteral("   "), std::nullopt, true, false},
        BaseUrlCase{"own_address_kept_flag_stays_absent", QStringLiteral("https://shop.example/api/v1"),
                    std::nullopt, false, false},
        BaseUrlCase{"old_test_network", QStringLiteral("http://172.25.0.4/api/v1"), std::nullopt, true, true},
        BaseUrlCase{"old_test_port", QStringLiteral("http://10.1.1.1:7114/api/v1"), std::nullopt, true, true},
        BaseUrlCase{"flag_set_keeps_even_old_port", QStringLiteral("http://10.1.1.1:7114/api/v1"),
                    QStringLiteral("yes"), false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ApiClientTest, RequestsGoToTheDefaultWhenNothingIsStoredAndWriteNothing) {
    // The address is resolved when the request is made. With nothing stored, the request goes to
    // the default address without that address being saved.
    const auto answer = await(api.httpClient().get(QStringLiteral("/ping")));

    EXPECT_EQ(answer, nlohmann::ordered_json({{"pong", true}}));
    EXPECT_TRUE(store->values().isEmpty());
}

TEST_F(ApiClientTest, RequestAfterAnOldTestAddressGoesToTheDefaultAndSetsTheFlag) {
    // An old test address is stored. The request still lands once on the scripted server's default
    // address, and the flag is saved as a side effect.
    store->put(QString::fromLatin1(ApiClient::baseUrlKey), QStringLiteral("http://127.0.0.1:7114/api/v1"));

    await(api.httpClient().get(QStringLiteral("/ping")));

    EXPECT_EQ(server.requests("GET", "/api/v1/ping").size(), 1u);
    EXPECT_EQ(stored(ApiClient::baseUrlMigratedKey), QStringLiteral("1"));
}

struct SetBaseUrlCase {
    const char* name;
    QString given;
    std::optional<QString> expectStored;  // nothing: the entry is deleted
};

void PrintTo(const SetBaseUrlCase& c, std::ostream* os) { *os << c.name; }

class SetBaseUrlTest : public ApiClientTest, public ::testing::WithParamInterface<SetBaseUrlCase> {};

TEST_P(SetBaseUrlTest, StoresTheCleanedAddressOrDeletesIt) {
    const SetBaseUrlCase& c = GetParam();
    store->put(QString::fromLatin1(ApiClient::baseUrlKey), QStringLiteral("https://before.example/api/v1"));

    // Setting an address always writes the flag, so an old test address chosen by hand is not
    // migrated away later.
    await(api.setBaseUrl(c.given));

    EXPECT_EQ(stored(ApiClient::baseUrlKey), c.expectStored);
    EXPECT_EQ(stored(ApiClient::baseUrlMigratedKey), QStringLiteral("1"));
    // Once the entry is deleted, reading falls back to the default.
    EXPECT_EQ(await(api.baseUrl()), c.expectStored.value_or(defaultUrl()));
}

// Blanks around the address and slashes at its end are trimmed. Text left empty after trimming
// deletes the entry rather than storing it.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetBaseUrlTest,
    ::testing::Values(
        SetBaseUrlCase{"trailing_slashes_and_blanks", QStringLiteral("  http://10.0.0.9:8080/api/v1/// "),
                       QStringLiteral("http://10.0.0.9:8080/api/v1")},
        SetBaseUrlCase{"old_test_port_kept_when_chosen", QStringLiteral("http://10.1.1.1:7114/api/v1"),
                       QStringLiteral("http://10.1.1.1:7114/api/v1")},
        SetBaseUrlCase{"empty_deletes", QString(), std::nullopt},
        SetBaseUrlCase{"blank_deletes", QStringLiteral("   "), std::nullopt},
        SetBaseUrlCase{"only_slashes_delete", QStringLiteral(" /// "), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ApiClientTest, ChangedBaseUrlTakesEffectWithTheNextRequest) {
    ScriptedServer other;
    other.on("GET", "/v2/ping", ScriptedReply::json({{"server", "other"}}));

    await(api.httpClient().get(QStringLiteral("/ping")));
    // The address is given with a trailing slash, yet the next request still reaches /v2/ping on
    // the other server, and the first server has seen only the earlier ping.
    await(api.setBaseUrl(other.url("/v2/")));
    const auto answer = await(api.httpClient().get(QStringLiteral("/ping")));

    EXPECT_EQ(answer["server"], "other");
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(ApiClientTest, ClearForgetsOnlyTheTokens) {
    await(api.setBaseUrl(QStringLiteral("https://shop.example/api/v1")));
    await(api.setCompanyInn(QStringLiteral("301234567")));
    await(api.setLastLoginCode(QStringLiteral("kassir1")));
    await(api.saveTokens(QStringLiteral("access"), QStringLiteral("refresh")));
    ASSERT_EQ(stored(ApiClient::refreshTokenKey), QStringLiteral("refresh"));

    // clear removes both tokens but keeps the address, company number and last login code set
    // above.
    await(api.clear());

    EXPECT_EQ(stored(ApiClient::accessTokenKey), std::nullopt);
    EXPECT_EQ(stored(ApiClient::refreshTokenKey), std::nullopt);
    EXPECT_EQ(await(api.companyInn()), QStringLiteral("301234567"));
    EXPECT_EQ(await(api.lastLoginCode()), QStringLiteral("kassir1"));
    EXPECT_EQ(await(api.baseUrl()), QStringLiteral("https://shop.example/api/v1"));
}

TEST_F(ApiClientTest, SignInWithoutRefreshTokenDropsAnEarlierOne) {
    await(api.saveTokens(QStringLiteral("first-access"), QStringLiteral("first-refresh")));

    // A sign-in that brings no refresh token must not leave the earlier refresh token paired with
    // the new access token.
    await(api.saveTokens(QStringLiteral("second-access")));

    EXPECT_EQ(stored(ApiClient::accessTokenKey), QStringLiteral("second-access"));
    EXPECT_EQ(stored(ApiClient::refreshTokenKey), std::nullopt);
}

TEST(NetProvidersTest, ApiClientUsesTheEnvironmentsStoreAndIsShared) {
    testkit::TestEnvironment environment;
    auto container = environment.makeContainer();

    // Reading the provider twice returns the same pointer, and a value set through it lands in the
    // environment's store under company_inn.
    auto api = container->read(apiProvider);
    await(api->setCompanyInn(QStringLiteral("123456789")));

    EXPECT_EQ(container->read(apiProvider), api);
    EXPECT_EQ(environment.store->values().value(QStringLiteral("company_inn")),
              QStringLiteral("123456789"));
}

}  // namespace
}  // namespace savdix
