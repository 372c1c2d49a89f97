/*
 * Tests the HTTP client that ApiClient exposes, against a ScriptedServer on loopback. The fixture
 * builds an ApiClient over an in-memory secure store and a direct network manager, aimed at the
 * server's /api/v1. signIn seeds the access token, an optional refresh token and the device id
 * under ApiClient's key names, and requests carry credentials only after that. The tests cover
 * headers and body form, query encoding, keeping credentials to our own origin, and a table of 401
 * renewal outcomes. They also cover failures reaching the caller as HttpError without leaking
 * tokens, success-body decoding, nesting limits, and connect versus receive time-outs, which
 * TimeoutTest passes through the fixture constructor.
 */
#include "core/common/errors.h"
#include "core/net/api_client.h"
#include "core/net/http_error.h"
#include "core/net/network_manager_factory.h"
#include "platform/store/memory_secure_store.h"
#include "testkit/await.h"
#include "testkit/scripted_server.h"
#include "testkit/stalled_listener.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <functional>
#include <optional>

namespace savdix {
namespace {

using Json = nlohmann::ordered_json;
using testkit::await;
using testkit::ScriptedReply;
using testkit::ScriptedServer;
using namespace std::chrono_literals;

// The store keys ApiClient itself reads, so that seeding the store here is what signs the client
// in.
const QString accessKey = QString::fromLatin1(ApiClient::accessTokenKey);
const QString refreshKey = QString::fromLatin1(ApiClient::refreshTokenKey);
const QString deviceKey = QString::fromLatin1(ApiClient::deviceIdKey);

// Runs a call and hands back its HttpError; fails the test when anything else happens.
HttpError expectHttpError(QCoro::Task<Json> call) {
    try {
        const Json answer = await(std::move(call));
        ADD_FAILURE() << "expected an HttpError, got " << answer.dump();
    } catch (const HttpError& error) {
        return error;
    }
    // Reached only after a success already recorded a failure; the placeholder just gives the
    // caller a value to inspect.
    return HttpError::noAnswer(HttpError::Kind::connection, QStringLiteral("<none>"));
}

class HttpClientTest : public ::testing::Test {
protected:
    // api's initializer uses server and store, which are declared before it and so already
    // constructed.
    explicit HttpClientTest(HttpTimeouts timeouts = {})
        : api(store, makeDirectNetworkManager(), {server.url("/api/v1"), timeouts}) {}

    HttpClient& http() { return api.httpClient(); }
    // Without a refresh token, no "refresh" key is written, which the renewal table relies on.
    void signIn(const QString& access, std::optional<QString> refresh = std::nullopt) {
        store->put(accessKey, access);
        if (refresh) {
            store->put(refreshKey, *refresh);
        }
        store->put(deviceKey, QStringLiteral("till-7"));
    }

    ScriptedServer server;
    std::shared_ptr<MemorySecureStore> store = std::make_shared<MemorySecureStore>();
    // Must stay declared after server and store, or its constructor would read them before they
    // exist.
    ApiClient api;
};

TEST_F(HttpClientTest, SignedInRequestsCarryEveryHeader) {
    signIn(QStringLiteral("tok-1"));
    server.on("GET", "/api/v1/auth/me", ScriptedReply::json({{"id", 5}}));
    server.on("POST", "/api/v1/shifts/open", ScriptedReply::json({{"shift", nullptr}}));

    await(http().get(QStringLiteral("/auth/me")));
    await(http().post(QStringLiteral("/shifts/open"), Json{{"opening_cash", 12000.0}, {"terminal_id", 3}}));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& request : requests) {
        SCOPED_TRACE(request.method);
        EXPECT_EQ(request.header("Authorization"), "Bearer tok-1");
        EXPECT_EQ(request.header("X-Device-Id"), "till-7");
        EXPECT_EQ(request.header("Accept"), "application/json");
        EXPECT_EQ(request.header("User-Agent"), "Mozilla/5.0 SavdixCashier/1.0");
    }
    // Only the POST has a body, so only it is checked for Content-Type.
    EXPECT_EQ(requests[1].header("Content-Type"), "application/json");
    // Member order and the real number's form reach the server as written.
    EXPECT_EQ(requests[1].body, R"({"opening_cash":12000.0,"terminal_id":3})");
}

TEST_F(HttpClientTest, SignedOutRequestsCarryNoCredentials) {
    server.on("POST", "/api/v1/auth/check-inn", ScriptedReply::json({{"found", true}}));

    // Nothing was put in the store, so no credentials exist to attach.
    await(http().post(QStringLiteral("/auth/check-inn"), Json{{"inn", "301234567"}}));

    const auto request = server.requests().at(0);
    EXPECT_FALSE(request.hasHeader("Authorization"));
    EXPECT_FALSE(request.hasHeader("X-Device-Id"));
    EXPECT_EQ(request.json(), Json({{"inn", "301234567"}}));
}

TEST_F(HttpClientTest, QueryValuesArriveExactlyAsGiven) {
    server.on("GET", "/api/v1/products", ScriptedReply::json({{"data", Json::array()}}));
    // Reserved URL characters, a space, a plus sign and Cyrillic letters each must be encoded and
    // decoded back unchanged.
    const HttpClient::Query query{{QStringLiteral("page"), QStringLiteral("2")},
                                  {QStringLiteral("q"), QStringLiteral("a b+c&d=e/?#%")},
                                  {QStringLiteral("lang"), QStringLiteral("ўзбек")}};

    await(http().get(QStringLiteral("/products"), query));

    const auto request = server.requests().at(0);
    EXPECT_EQ(request.queryValue("page"), "2");
    EXPECT_EQ(request.queryValue("q"), "a b+c&d=e/?#%");
    EXPECT_EQ(request.queryValue("lang"), "ўзбек");
    // Three parameters exactly: the & and = inside "q" did not split it into extra ones.
    EXPECT_EQ(request.query.size(), 3u);
}

TEST_F(HttpClientTest, CredentialsNeverGoToAnotherOrigin) {
    signIn(QStringLiteral("tok-1"), QStringLiteral("refresh-1"));
    ScriptedServer elsewhere;
    elsewhere.on("GET", "/files/setup.json", ScriptedReply::json({{"ok", true}}));
    elsewhere.on("GET", "/files/private", ScriptedReply::json({{"message", "who are you"}}, 401));
    server.on("GET", "/api/v1/app/version", ScriptedReply::json({{"version", "1.0.1"}}));

    await(http().get(elsewhere.url("/files/setup.json")));
    // A 401 from another origin must end up as a plain error, with no renewal and no repetition.
    const HttpError foreign401 = expectHttpError(http().get(elsewhere.url("/files/private")));
    await(http().get(server.url("/api/v1/app/version")));

    for (const auto& request : elsewhere.requests()) {
        SCOPED_TRACE(request.path);
        EXPECT_FALSE(request.hasHeader("Authorization"));
        EXPECT_FALSE(request.hasHeader("X-Device-Id"));
        EXPECT_EQ(request.header("Accept"), "application/json");
    }
    EXPECT_EQ(foreign401.status(), 401);
    // One request only: the foreign 401 was neither repeated nor followed by a renewal.
    EXPECT_EQ(elsewhere.requests("GET", "/files/private").size(), 1u) << "no renewal for a stranger";
    EXPECT_TRUE(server.requests("POST", "/api/v1/auth/refresh").empty());
    // An absolute address of our own server is still our own origin.
    EXPECT_EQ(server.requests("GET", "/api/v1/app/version").at(0).header("Authorization"),
              "Bearer tok-1");
}

// ---- 401 and token renewal ------------------------------------------------------------------

struct RenewalCase {
    const char* name;
    // nullopt: signIn stores no refresh token at all.
    std::optional<QString> refreshToken;
    // When set, this is the reply to POST /auth/refresh.
    std::optional<ScriptedReply> refreshReply;  // nothing: the route is left unscripted
    int repeatStatus;                           // the resource's answer to the repetition
    // Expected:
    bool callerSucceeds;
    // 1 means the resource was not repeated, 2 means it was repeated once.
    size_t resourceCalls;
    size_t refreshCalls;
    // nullopt expects the access-token key to be gone from the store.
    std::optional<QString> accessAfter;
    // Checked only when the resource was called twice; "" stands for no Authorization header.
    const char* repeatAuthorization;  // the Authorization of the repetition, if any
    // Qt sends a request once more by itself when a reused connection closes without an
    // answer, so the server may count more than one renewal request.
    bool qtMayResend = false;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const RenewalCase& c, std::ostream* os) { *os << c.name; }

class RenewalTest : public HttpClientTest, public ::testing::WithParamInterface<RenewalCase> {};

TEST_P(RenewalTest, RenewsOnceAndRepeatsOnce) {
    const RenewalCase& c = GetParam();
    signIn(QStringLiteral("old"), c.refreshToken);
    if (c.refreshReply) {
        server.on("POST", "/api/v1/auth/refresh", *c.refreshReply);
    }
    // The first GET always gets a 401; the second answers per repeatStatus.
    server.onSequence("GET", "/api/v1/customers",
                      {ScriptedReply::json({{"message", "first"}}, 401),
                       c.repeatStatus == 200 ? ScriptedReply::json({{"data", Json::array()}})
                                             : ScriptedReply::json({{"message", "second"}}, c.repeatStatus)});

    std::optional<Json> answer;
    std::optional<HttpError> error;
    try {
        answer = await(http().get(QStringLiteral("/customers")));
    } catch (const HttpError& e) {
        error = e;
    }

    if (c.callerSucceeds) {
        ASSERT_TRUE(answer.has_value()) << (error ? error->message().toStdString() : "");
        EXPECT_EQ(*answer, Json({{"data", Json::array()}}));
    } else {
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->status(), 401);
        // Even when the repetition answers 401 or 500, the caller sees the first 401 and its body.
        EXPECT_EQ(error->body(), Json({{"message", "first"}})) << "the caller gets the first error";
    }
    const auto resource = server.requests("GET", "/api/v1/customers");
    EXPECT_EQ(resource.size(), c.resourceCalls);
    if (c.qtMayResend) {
        EXPECT_GE(server.requests("POST", "/api/v1/auth/refresh").size(), c.refreshCalls);
    } else {
        EXPECT_EQ(server.requests("POST", "/api/v1/auth/refresh").size(), c.refreshCalls);
    }
    // Compares presence as well as value, so a removed key and an empty token are told apart.
    EXPECT_EQ(store->values().contains(accessKey) ? std::optional(store->values().value(accessKey))
                                                  : std::nullopt,
              c.accessAfter);
    // value() gives an empty QString for a missing key, which matches value_or(QString()) in the
    // no-token case.
    EXPECT_EQ(store->values().value(refreshKey), c.refreshToken.value_or(QString()))
        << "the refresh token is never replaced or deleted here";
    // The header is checked only when a repetition happened.
    if (resource.size() == 2) {
        EXPECT_EQ(resource[1].header("Authorization"), c.repeatAuthorization);
    }
}

// For example, renewal_without_token_removes_it: refresh answers 200 with {"ok":true}, so the
// access key is removed (nullopt), the resource is still repeated (2 calls) without Authorization,
// and the second 401 fails the caller. renewal_dropped allows Qt's own resend of the refresh POST.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenewalTest,
    ::testing::Values(
        RenewalCase{"no_refresh_token", std::nullopt, ScriptedReply::json({{"access_token", "new"}}), 200,
                    false, 1, 0, QStringLiteral("old"), ""},
        RenewalCase{"renewed_then_success", QStringLiteral("r-1"),
                    ScriptedReply::json({{"access_token", "new"}}), 200, true, 2, 1, QStringLiteral("new"),
                    "Bearer new"},
        RenewalCase{"renewed_then_401_again", QStringLiteral("r-1"),
                    ScriptedReply::json({{"access_token", "new"}}), 401, false, 2, 1, QStringLiteral("new"),
                    "Bearer new"},
        RenewalCase{"renewed_then_500", QStringLiteral("r-1"), ScriptedReply::json({{"access_token", "new"}}),
                    500, false, 2, 1, QStringLiteral("new"), "Bearer new"},
        RenewalCase{"renewal_refused", QStringLiteral("r-1"),
                    ScriptedReply::json({{"message", "expired"}}, 401), 200, false, 1, 1, QStringLiteral("old"), ""},
        RenewalCase{"renewal_malformed", QStringLiteral("r-1"), ScriptedReply::malformedJson(), 200, false, 1,
                    1, QStringLiteral("old"), ""},
        RenewalCase{"renewal_not_an_object", QStringLiteral("r-1"), ScriptedReply::json(Json::array({"new"})),
                    200, false, 1, 1, QStringLiteral("old"), ""},
        RenewalCase{"renewal_token_not_text", QStringLiteral("r-1"), ScriptedReply::json({{"access_token", 42}}),
                    200, false, 1, 1, QStringLiteral("old"), ""},
        RenewalCase{"renewal_dropped", QStringLiteral("r-1"), ScriptedReply::drop(), 200, false, 1, 1,
                    QStringLiteral("old"), "", true},
        RenewalCase{"renewal_without_token_removes_it", QStringLiteral("r-1"),
                    ScriptedReply::json({{"ok", true}}), 401, false, 2, 1, std::nullopt, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpClientTest, RenewalIsABareRequestCarryingOnlyTheRefreshToken) {
    signIn(QStringLiteral("old"), QStringLiteral("r-1"));
    server.on("POST", "/api/v1/auth/refresh", ScriptedReply::json({{"access_token", "new"}}));
    server.onSequence("POST", "/api/v1/sync/push",
                      {ScriptedReply::json({}, 401), ScriptedReply::json({{"results", Json::array()}})});

    // The first push gets 401, and the repetition succeeds with the renewed token.
    await(http().post(QStringLiteral("/sync/push"), Json{{"terminal_id", 1}}));

    const auto refresh = server.requests("POST", "/api/v1/auth/refresh").at(0);
    // The renewal body holds only the refresh token, and neither auth header is attached.
    EXPECT_EQ(refresh.json(), Json({{"refresh_token", "r-1"}}));
    EXPECT_FALSE(refresh.hasHeader("Authorization"));
    EXPECT_FALSE(refresh.hasHeader("X-Device-Id"));
    const auto pushes = server.requests("POST", "/api/v1/sync/push");
    ASSERT_EQ(pushes.size(), 2u);
    // The repetition must send the original JSON body byte for byte.
    EXPECT_EQ(pushes[1].body, pushes[0].body) << "the repetition sends the same body";
}

// ---- Answers that are not plain success --------------------------------------------------------

struct FailureCase {
    const char* name;
    ScriptedReply reply;
    // 0 also expects noResponse() to be true.
    int expectStatus;  // 0: no answer
    // May be null, in which case the body is not checked.
    std::function<void(const Json&)> checkBody;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class FailureTest : public HttpClientTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailureTest, ReachesTheCallerAsHttpError) {
    const FailureCase& c = GetParam();
    // Distinctive tokens, so a leak into the error text can be found by substring search.
    signIn(QStringLiteral("secret-access-token"), QStringLiteral("secret-refresh-token"));
    // A refused renewal makes the 401 case fail with the resource's own 401.
    server.on("POST", "/api/v1/auth/refresh", ScriptedReply::json({}, 401));
    server.on("GET", "/api/v1/shifts/current", c.reply);

    const HttpError error = expectHttpError(http().get(QStringLiteral("/shifts/current")));

    EXPECT_EQ(error.status(), c.expectStatus);
    EXPECT_EQ(error.noResponse(), c.expectStatus == 0);
    EXPECT_FALSE(error.message().isEmpty());
    if (c.expectStatus != 0) {
        // A message for an HTTP status must mention that status number.
        EXPECT_TRUE(error.message().contains(QString::number(c.expectStatus))) << error.message().toStdString();
    }
    if (c.checkBody) {
        c.checkBody(error.body());
    }
    // Neither token may appear in what() or in message().
    for (const char* secret : {"secret-access-token", "secret-refresh-token"}) {
        EXPECT_EQ(std::string(error.what()).find(secret), std::string::npos);
        EXPECT_FALSE(error.message().contains(QLatin1String(secret)));
    }
}

// Non-JSON or broken error bodies are kept as text, an empty body becomes null, and bytes that are
// not UTF-8 must still dump without throwing.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailureTest,
    ::testing::Values(
        FailureCase{"server_error_with_html", ScriptedReply::text("<html><b>Bad Gateway</b></html>", 500, "text/html"),
                    500, [](const Json& body) { EXPECT_EQ(body, "<html><b>Bad Gateway</b></html>"); }},
        FailureCase{"forbidden_with_message", ScriptedReply::json({{"message", "Terminal blocked"}}, 403), 403,
                    [](const Json& body) { EXPECT_EQ(body["message"], "Terminal blocked"); }},
        FailureCase{"not_found_with_array", ScriptedReply::json(Json::array({1, 2}), 404), 404,
                    [](const Json& body) { EXPECT_EQ(body, Json::array({1, 2})); }},
        FailureCase{"empty_error_body", ScriptedReply::text("", 502), 502,
                    [](const Json& body) { EXPECT_TRUE(body.is_null()); }},
        FailureCase{"broken_json_error_body", ScriptedReply::malformedJson(422), 422,
                    [](const Json& body) { EXPECT_TRUE(body.is_string()); }},
        FailureCase{"not_utf8_error_body", ScriptedReply::text("\xff\xfe oops", 500), 500,
                    [](const Json& body) { EXPECT_NO_THROW((void)body.dump()); }},
        FailureCase{"unauthorized_and_renewal_refused", ScriptedReply::json({{"message", "no"}}, 401), 401,
                    nullptr},
        FailureCase{"connection_dropped", ScriptedReply::drop(), 0,
                    [](const Json& body) { EXPECT_TRUE(body.is_null()); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A 200 that is HTML or broken JSON throws FormatError rather than HttpError; an empty 204 decodes
// to null.
TEST_F(HttpClientTest, SuccessBodiesAreDecodedOrRefusedClearly) {
    server.on("GET", "/api/v1/a", ScriptedReply::text("<html>captive portal</html>", 200, "text/html"));
    server.on("GET", "/api/v1/b", ScriptedReply::malformedJson());
    server.on("GET", "/api/v1/c", ScriptedReply::text("", 204));
    server.on("GET", "/api/v1/d", ScriptedReply::json(Json::array({{{"id", 1}}})));

    EXPECT_THROW(await(http().get(QStringLiteral("/a"))), FormatError);
    EXPECT_THROW(await(http().get(QStringLiteral("/b"))), FormatError);
    EXPECT_TRUE(await(http().get(QStringLiteral("/c"))).is_null());
    EXPECT_EQ(await(http().get(QStringLiteral("/d")))[0]["id"], 1);
}

// 64 levels are accepted and 65 refused, so the limit sits exactly between them.
TEST_F(HttpClientTest, AnAnswerNestedTooDeeplyIsRefusedWithoutCrashing) {
    // About 400 KB of valid JSON: decoded whole, its copies and dumps would recurse 200,000
    // levels deep and overflow the stack.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    const std::string nested64 = std::string(64, '[') + std::string(64, ']');
    const std::string nested65 = std::string(65, '[') + std::string(65, ']');
    // Brackets inside texts are not nesting.
    const std::string quoted = "{\"note\":\"" + std::string(1000, '[') + "\\\"]\"}";
    server.on("GET", "/api/v1/deep", ScriptedReply::text(deep, 200, "application/json"));
    server.on("GET", "/api/v1/deep-error", ScriptedReply::text(deep, 422, "application/json"));
    server.on("GET", "/api/v1/64", ScriptedReply::text(nested64, 200, "application/json"));
    server.on("GET", "/api/v1/65", ScriptedReply::text(nested65, 200, "application/json"));
    server.on("GET", "/api/v1/quoted", ScriptedReply::text(quoted, 200, "application/json"));

    // The same deep text with a 200 must be refused as FormatError, not decoded.
    EXPECT_THROW(await(http().get(QStringLiteral("/deep"))), FormatError);
    EXPECT_THROW(await(http().get(QStringLiteral("/65"))), FormatError);
    EXPECT_TRUE(await(http().get(QStringLiteral("/64"))).is_array());
    EXPECT_EQ(await(http().get(QStringLiteral("/quoted")))["note"].get<std::string>().size(), 1002u);
    // An error answer that deep is kept as text, never decoded.
    try {
        await(http().get(QStringLiteral("/deep-error")));
        ADD_FAILURE() << "a 422 must fail";
    } catch (const HttpError& error) {
        EXPECT_EQ(error.status(), 422);
        EXPECT_TRUE(error.body().is_string());
    }
}

// The server is destroyed at the end of the block, so its port refuses connections.
TEST_F(HttpClientTest, RefusedConnectionHasNoResponse) {
    int closedPort = 0;
    {
        ScriptedServer gone;
        closedPort = gone.port();
    }
    // The new base URL is applied asynchronously and has taken effect once the await returns.
    await(api.setBaseUrl(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(closedPort)));

    const HttpError error = expectHttpError(http().get(QStringLiteral("/auth/me")));

    EXPECT_TRUE(error.noResponse());
    EXPECT_EQ(error.kind(), HttpError::Kind::connection);
}

// ---- Time-outs, with short limits so that the tests stay quick ---------------------------------

class TimeoutTest : public HttpClientTest {
protected:
    // 300 ms to connect and 1500 ms to receive, kept far apart so each limit can be told from the
    // other.
    static constexpr auto connectLimit = 300ms;
    static constexpr auto receiveLimit = 1500ms;
    TimeoutTest() : HttpClientTest(HttpTimeouts{connectLimit, receiveLimit}) {}
};

TEST_F(TimeoutTest, ServerThatAcceptsButNeverAnswersFailsAfterTheReceiveLimit) {
    server.on("GET", "/api/v1/products", ScriptedReply::never());
    QElapsedTimer clock;
    clock.start();

    const HttpError error = expectHttpError(http().get(QStringLiteral("/products")));

    EXPECT_EQ(error.kind(), HttpError::Kind::receiveTimeout) << error.message().toStdString();
    EXPECT_TRUE(error.noResponse());
    // The error arrives no earlier than 1500 ms, the receive limit.
    EXPECT_GE(clock.elapsed(), receiveLimit.count());
}

TEST_F(TimeoutTest, PortThatNeverAcceptsFailsAfterTheConnectLimit) {
    testkit::StalledListener stalled;
    // Points the client at the listener, where the connect limit is expected to fire.
    await(api.setBaseUrl(stalled.origin() + QStringLiteral("/api/v1")));
    QElapsedTimer clock;
    clock.start();

    const HttpError error = expectHttpError(http().get(QStringLiteral("/products")));

    EXPECT_EQ(error.kind(), HttpError::Kind::connectTimeout) << error.message().toStdString();
    EXPECT_TRUE(error.noResponse());
    EXPECT_GE(clock.elapsed(), connectLimit.count());
    // Under 1500 ms, so the connect limit fired and not the receive limit.
    EXPECT_LT(clock.elapsed(), receiveLimit.count()) << "the connect limit, not the receive one";
}

TEST_F(TimeoutTest, SlowAnswerWithinTheReceiveLimitSucceedsAfterTheConnectLimitHasPassed) {
    // Longer than the connect limit: once connected, only the receive limit counts.
    server.on("GET", "/api/v1/categories", ScriptedReply::json({{"data", Json::array()}}).delayedBy(800ms));

    EXPECT_EQ(await(http().get(QStringLiteral("/categories"))), Json({{"data", Json::array()}}));
}

}  // namespace
}  // namespace savdix
