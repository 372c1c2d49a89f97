/*
 * Drives AuthController's sign-in against a ScriptedServer that answers on a real local port. A
 * sign-in goes through POST /auth/login, GET /auth/me, and GET /terminals with the user's
 * branch_id. When exactly one terminal can be picked, the catalog is downloaded through
 * CatalogSync and only then is the session set and the status made loggedIn. Otherwise the status
 * waits at selectTerminal until selectTerminal() is called. The tests record each
 * Notifier::changed signal to check the order of statuses, read the shared key-value store to see
 * which tokens and codes persist, and swap single route replies to produce each failure. Further
 * tests cover sign-out, checkInn, and the provider container rebuilding per-user values at every
 * state change.
 */
#include "core/auth/auth_controller.h"
#include "core/auth/auth_error.h"
#include "core/auth/auth_providers.h"
#include "core/auth/auth_repository.h"
#include "core/catalog/catalog_sync.h"
#include "core/db/app_database.h"
#include "core/net/api_client.h"
#include "core/net/net_providers.h"
#include "core/net/network_manager_factory.h"
#include "testkit/await.h"
#include "testkit/outcome_checks.h"
#include "testkit/scripted_server.h"
#include "testkit/test_environment.h"

#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace savdix {
namespace {

using json = nlohmann::ordered_json;
using namespace std::chrono_literals;
using testkit::await;
using testkit::ScriptedReply;
using testkit::ScriptedServer;

// A complete user reply that signs in without errors; tests derive broken or altered users from it
// with withMember. For example, withMember(cashier(), "branch_id", absent) gives the same user
// without a branch.
json cashier() {
    return json{{"id", "u1"},          {"tenant_id", "ten1"}, {"name", "Dilnoza"},
                {"login_code", "K001"}, {"branch_id", "b1"},   {"branch", {{"name", "Chilonzor"}}}};
}

const json terminal1{{"id", "t1"}, {"name", "Kassa 1"}};
const json terminal2{{"id", "t2"}, {"name", "Kassa 2"}};

// Takes the object by value, so the caller's json (usually a fresh cashier()) is never changed. A
// discarded value removes the member; any other value, null included, replaces or adds it.
json withMember(json object, const char* name, json value) {
    if (value.is_discarded()) {
        object.erase(name);
    } else {
        object[name] = std::move(value);
    }
    return object;
}

// A discarded json never appears in a reply; it is only a marker that tells withMember to erase
// the member instead of writing a null.
const json absent = json(json::value_t::discarded);

class AuthControllerTest : public ::testing::Test {
protected:
    // Members are built in declaration order. api needs env.store and server.url(), catalog needs
    // api and db, and the controller needs all three pointers, so moving a field declaration above
    // one it depends on would use an unbuilt member.
    AuthControllerTest()
        : api(std::make_shared<ApiClient>(env.store, makeDirectNetworkManager(),
                                          ApiClient::Options{server.url("/api/v1"), {}})),
          db(std::make_shared<AppDatabase>(
              env.dir.file(QString::fromLatin1(AppDatabase::fileName)))),
          catalog(std::make_shared<CatalogSync>(api, db, env.clock,
                                                [] { return QStringLiteral("uz"); })),
          repository(std::make_shared<AuthRepository>(api)),
          controller(repository, api, catalog) {
        // The default routes make a clean one-terminal sign-in. Tests call server.on again for the
        // same route to replace a single reply.
        server.on("POST", "/api/v1/auth/login",
                  ScriptedReply::json({{"access_token", "tok"}, {"user", cashier()}}));
        server.on("GET", "/api/v1/auth/me", ScriptedReply::json(cashier()));
        server.on("GET", "/api/v1/terminals", ScriptedReply::json(json::array({terminal1})));
        // One product on a single page (last_page 1), so a successful sign-in sends exactly one
        // products request.
        server.on("GET", "/api/v1/products",
                  ScriptedReply::json({{"data", {{{"id", "p1"}, {"name", "Non"}}}},
                                       {"meta", {{"last_page", 1}}}}));
        server.on("GET", "/api/v1/categories", ScriptedReply::json({{"data", json::array()}}));
        server.on("GET", "/api/v1/customers", ScriptedReply::json({{"data", json::array()}}));
    }

    // Reads the store directly instead of going through ApiClient. nullopt means the key is
    // absent, so "removed" and "stored as empty" stay distinct.
    std::optional<QString> stored(const char* key) const {
        const auto found = env.store->values().constFind(QString::fromLatin1(key));
        if (found == env.store->values().cend()) {
            return std::nullopt;
        }
        return *found;
    }

    // Declared first so it is built first; see the constructor for why this order matters.
    testkit::TestEnvironment env;
    ScriptedServer server;
    std::shared_ptr<ApiClient> api;
    std::shared_ptr<AppDatabase> db;
    std::shared_ptr<CatalogSync> catalog;
    std::shared_ptr<AuthRepository> repository;
    // Held by value and declared last, so it is destroyed first, before the pointers it shares.
    AuthController controller;
};

// One sign-in path: the /auth/me reply, the /terminals reply, and the status the sign-in must end
// in.
struct FlowCase {
    const char* name;
    json me;
    std::vector<json> terminals;
    AuthStatus status;
    const char* terminalId;  // the session's, when signed in
};

// gtest calls this overload to print a parameter, so failure output shows the case name instead of
// raw bytes.
void PrintTo(const FlowCase& c, std::ostream* os) { *os << c.name; }

class SignInFlowTest : public AuthControllerTest, public ::testing::WithParamInterface<FlowCase> {};

TEST_P(SignInFlowTest, EndsWhereTheTerminalsLead) {
    const FlowCase& c = GetParam();
    server.on("GET", "/api/v1/auth/me", ScriptedReply::json(c.me));
    server.on("GET", "/api/v1/terminals", ScriptedReply::json(c.terminals));
    std::vector<AuthStatus> statuses;
    // The controller is also the context object, so the connection ends when the fixture is
    // destroyed.
    QObject::connect(&controller, &Notifier::changed, &controller,
                     [&] { statuses.push_back(controller.state().status); });

    await(controller.login(QStringLiteral("K001"), QStringLiteral("secret")));

    const AuthState& state = controller.state();
    ASSERT_EQ(state.status, c.status) << state.error.value_or(QString()).toStdString();
    // Exactly two notifications per sign-in: one on entering loading and one on the final status.
    // There are none for the steps in between.
    EXPECT_EQ(statuses, (std::vector<AuthStatus>{AuthStatus::loading, c.status}));
    EXPECT_EQ(state.error, std::nullopt);
    // The branch_id query value comes from the /auth/me reply, "b1" in every case.
    EXPECT_EQ(server.requests("GET", "/api/v1/terminals").at(0).queryValue("branch_id"), "b1");
    if (c.status == AuthStatus::loggedIn) {
        ASSERT_TRUE(state.session.has_value());
        EXPECT_EQ(state.session->terminalId.toStdString(), c.terminalId);
        // Once a terminal is chosen, the terminal list is cleared; it is only filled while a
        // choice is pending.
        EXPECT_TRUE(state.terminals.empty());
        EXPECT_EQ(server.requests("GET", "/api/v1/products").size(), 1u)
            << "the catalog is downloaded before the session starts";
    } else {
        EXPECT_FALSE(state.session.has_value());
        EXPECT_EQ(state.terminals, c.terminals);
        // With a terminal still to choose, the catalog is not downloaded yet.
        EXPECT_TRUE(server.requests("GET", "/api/v1/products").empty());
    }
}

// A terminal_id on the user decides only when it is in the list: "t2" signs in on t2, while "t9"
// falls back to asking. With no terminal_id, a single terminal is taken and two terminals ask.
INSTANTIATE_TEST_SUITE_P(
    Cases, SignInFlowTest,
    ::testing::Values(
        FlowCase{"named_terminal_among_two", withMember(cashier(), "terminal_id", "t2"),
                 {terminal1, terminal2}, AuthStatus::loggedIn, "t2"},
        FlowCase{"only_terminal", cashier(), {terminal1}, AuthStatus::loggedIn, "t1"},
        FlowCase{"two_terminals_ask", cashier(), {terminal1, terminal2},
                 AuthStatus::selectTerminal, ""},
        FlowCase{"named_terminal_unknown", withMember(cashier(), "terminal_id", "t9"),
                 {terminal1, terminal2}, AuthStatus::selectTerminal, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AuthControllerTest, SignInBuildsTheSessionAndStoresTheLoginCode) {
    server.on("POST", "/api/v1/auth/login",
              ScriptedReply::json(
                  {{"access_token", "tok"}, {"refresh_token", "ref"}, {"user", cashier()}}));

    // The code and password are typed with a lower-case letter and padding spaces; the request
    // body below shows they are sent unchanged.
    await(controller.login(QStringLiteral("k001"), QStringLiteral(" pass ")));

    ASSERT_EQ(controller.state().status, AuthStatus::loggedIn);
    EXPECT_EQ(*controller.state().session,
              (PosSession{QStringLiteral("u1"), QStringLiteral("Dilnoza"), QStringLiteral("K001"),
                          QStringLiteral("b1"), QStringLiteral("Chilonzor"), QStringLiteral("t1"),
                          QStringLiteral("Kassa 1")}));
    // The stored code comes from the /auth/me login_code "K001", not from the typed "k001".
    EXPECT_EQ(stored(ApiClient::lastLoginCodeKey), QStringLiteral("K001"))
        << "the server's spelling of the code wins over the typed one";
    EXPECT_EQ(stored(ApiClient::accessTokenKey), QStringLiteral("tok"));
    EXPECT_EQ(stored(ApiClient::refreshTokenKey), QStringLiteral("ref"));
    const auto login = server.requests("POST", "/api/v1/auth/login").at(0).json();
    EXPECT_EQ(login, (json{{"login_code", "k001"}, {"password", " pass "}}));
    // The access token from the login reply is already in use for the very next request.
    EXPECT_EQ(server.requests("GET", "/api/v1/auth/me").at(0).header("Authorization"),
              "Bearer tok");
}

// With login_code null in /auth/me, the session and the store both keep the typed "K777".
TEST_F(AuthControllerTest, TypedCodeIsKeptWhenTheUserHasNone) {
    server.on("GET", "/api/v1/auth/me",
              ScriptedReply::json(withMember(cashier(), "login_code", nullptr)));
    await(controller.login(QStringLiteral("K777"), QStringLiteral("p")));
    ASSERT_EQ(controller.state().status, AuthStatus::loggedIn);
    EXPECT_EQ(controller.state().session->loginCode, QStringLiteral("K777"));
    EXPECT_EQ(stored(ApiClient::lastLoginCodeKey), QStringLiteral("K777"));
}

// storedInn is what sits in the store before login. sent is the "inn" the request must carry, or
// nullopt when the body must not contain one.
struct InnCase {
    const char* name;
    std::optional<QString> storedInn;
    std::optional<std::string> sent;
};

void PrintTo(const InnCase& c, std::ostream* os) { *os << c.name; }

class LoginInnTest : public AuthControllerTest, public ::testing::WithParamInterface<InnCase> {};

TEST_P(LoginInnTest, SendsTheInnOnlyWhenOneIsStored) {
    const InnCase& c = GetParam();
    if (c.storedInn) {
        env.store->put(QString::fromLatin1(ApiClient::companyInnKey), *c.storedInn);
    }
    await(controller.login(QStringLiteral("K001"), QStringLiteral("p")));
    const json body = server.requests("POST", "/api/v1/auth/login").at(0).json();
    if (c.sent) {
        EXPECT_EQ(body.value("inn", ""), *c.sent);
        // The json type is ordered_json, which keeps insertion order, so begin() is the first
        // member: "inn" must come before login_code and password.
        EXPECT_EQ(body.begin().key(), "inn");
    } else {
        EXPECT_FALSE(body.contains("inn"));
    }
}

// A stored empty string is treated like no stored INN: no "inn" member is sent.
INSTANTIATE_TEST_SUITE_P(Cases, LoginInnTest,
                         ::testing::Values(InnCase{"none", std::nullopt, std::nullopt},
                                           InnCase{"empty", QString(), std::nullopt},
                                           InnCase{"stored", QStringLiteral("123456789"),
                                                   "123456789"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FailureCase {
    const char* name;
    std::string route;  // "METHOD path" whose reply is replaced
    ScriptedReply reply;
    // An empty text makes the test check only that some error text exists, for failures whose
    // wording is not fixed here.
    const char* error;  // the state's text; empty: only the status is checked
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class SignInFailureTest : public AuthControllerTest,
                          public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SignInFailureTest, ShowsTheTextOfTheFailure) {
    const FailureCase& c = GetParam();
    // The route is split at its first space. For example, "POST /auth/login" becomes method "POST"
    // and path "/api/v1/auth/login".
    const auto space = c.route.find(' ');
    server.on(c.route.substr(0, space), "/api/v1" + c.route.substr(space + 1), c.reply);

    await(controller.login(QStringLiteral("K001"), QStringLiteral("p")));

    const AuthState& state = controller.state();
    EXPECT_EQ(state.status, AuthStatus::error);
    EXPECT_FALSE(state.session.has_value());
    ASSERT_TRUE(state.error.has_value());
    // Tests the first character, so an empty error means only a non-empty error text is required.
    if (*c.error) {
        EXPECT_EQ(state.error->toStdString(), c.error);
    } else {
        EXPECT_FALSE(state.error->isEmpty());
    }
}

// For 401 and 403, a "message" in a JSON body replaces the fixed Uzbek text, while a plain-text
// body does not. A 500 is wrapped with its HTTP status. Replies that pass HTTP but lack a branch
// or terminals give texts prefixed "Exception: ". A wrong shape, such as terminals inside an
// object, a missing token, a numeric id or a missing tenant, only needs some error.
INSTANTIATE_TEST_SUITE_P(
    Cases, SignInFailureTest,
    ::testing::Values(
        FailureCase{"wrong_password_plain", "POST /auth/login",
                    ScriptedReply::json(json::object(), 401), "Login yoki parol noto'g'ri."},
        FailureCase{"wrong_password_message", "POST /auth/login",
                    ScriptedReply::json({{"message", "Parol xato"}}, 401), "Parol xato"},
        FailureCase{"wrong_password_text_body", "POST /auth/login",
                    ScriptedReply::text("Unauthorized", 401), "Login yoki parol noto'g'ri."},
        FailureCase{"forbidden_plain", "POST /auth/login", ScriptedReply::json(json::object(), 403),
                    "Bu ilovaga kirishga ruxsat yoʻq."},
        FailureCase{"forbidden_message", "POST /auth/login",
                    ScriptedReply::json({{"message", "Bloklangan"}}, 403), "Bloklangan"},
        FailureCase{"server_error", "POST /auth/login",
                    ScriptedReply::json({{"message", "x"}}, 500),
                    "Serverga ulanib bo'lmadi (HTTP 500 Internal Server Error). Sozlamalarda API "
                    "manzilini tekshiring."},
        FailureCase{"forbidden_on_me", "GET /auth/me", ScriptedReply::json(json::object(), 403),
                    "Bu ilovaga kirishga ruxsat yoʻq."},
        FailureCase{"no_branch", "GET /auth/me",
                    ScriptedReply::json(withMember(cashier(), "branch_id", absent)),
                    "Exception: Bu foydalanuvchi filialga biriktirilmagan."},
        FailureCase{"null_branch", "GET /auth/me",
                    ScriptedReply::json(withMember(cashier(), "branch_id", nullptr)),
                    "Exception: Bu foydalanuvchi filialga biriktirilmagan."},
        FailureCase{"no_terminals", "GET /terminals", ScriptedReply::json(json::array()),
                    "Exception: Filialda faol terminal topilmadi."},
        FailureCase{"terminals_not_a_list", "GET /terminals",
                    ScriptedReply::json({{"data", json::array()}}), ""},
        FailureCase{"no_access_token", "POST /auth/login",
                    ScriptedReply::json({{"user", cashier()}}), ""},
        FailureCase{"numeric_user_id", "GET /auth/me",
                    ScriptedReply::json(withMember(cashier(), "id", 12)), ""},
        FailureCase{"missing_tenant", "GET /auth/me",
                    ScriptedReply::json(withMember(cashier(), "tenant_id", absent)), ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AuthControllerTest, AnUnreachableServerNamesTheConnectionError) {
    // The server lives only inside the lambda, so the URL points at a server already destroyed
    // when login runs.
    const auto closedPort = [] {
        ScriptedServer gone;
        return gone.url("/api/v1");
    }();
    // setBaseUrl is awaited, so the new address is in place before login starts.
    await(api->setBaseUrl(closedPort));

    await(controller.login(QStringLiteral("K001"), QStringLiteral("p")));

    ASSERT_EQ(controller.state().status, AuthStatus::error);
    const QString error = *controller.state().error;
    const QString head = QStringLiteral("Serverga ulanib bo'lmadi (");
    const QString tail = QStringLiteral("). Sozlamalarda API manzilini tekshiring.");
    ASSERT_TRUE(error.startsWith(head)) << error.toStdString();
    ASSERT_TRUE(error.endsWith(tail)) << error.toStdString();
    // The text between the fixed head and tail must be non-blank.
    EXPECT_FALSE(error.mid(head.size(), error.size() - head.size() - tail.size()).trimmed().isEmpty())
        << "the connection error's own text stands in the brackets";
}

// A failed catalog download fails the sign-in, but the token saved by the login step stays in the
// store. The retry below sends login again from the start, which is why two login requests are
// counted.
TEST_F(AuthControllerTest, AFailedCatalogDownloadFailsTheSignInAndTheNextStartsOver) {
    server.on("GET", "/api/v1/products", ScriptedReply::json({{"message", "down"}}, 502));

    await(controller.login(QStringLiteral("K001"), QStringLiteral("p")));

    EXPECT_EQ(controller.state().status, AuthStatus::error);
    EXPECT_EQ(stored(ApiClient::accessTokenKey), QStringLiteral("tok")) << "the token stays";

    server.on("GET", "/api/v1/products",
              ScriptedReply::json({{"data", json::array()}, {"meta", {{"last_page", 1}}}}));
    await(controller.login(QStringLiteral("K001"), QStringLiteral("p")));

    EXPECT_EQ(controller.state().status, AuthStatus::loggedIn);
    // The earlier failure's error text is cleared by the next successful sign-in.
    EXPECT_EQ(controller.state().error, std::nullopt);
    EXPECT_EQ(server.requests("POST", "/api/v1/auth/login").size(), 2u);
}

TEST_F(AuthControllerTest, ChoosingATerminalFinishesTheWaitingSignIn) {
    server.on("GET", "/api/v1/terminals", ScriptedReply::json({terminal1, terminal2}));
    // Two terminals and no terminal_id leave the sign-in waiting at selectTerminal.
    await(controller.login(QStringLiteral("k001"), QStringLiteral("p")));
    ASSERT_EQ(controller.state().status, AuthStatus::selectTerminal);
    ASSERT_EQ(controller.state().terminals.size(), 2u);

    std::vector<AuthStatus> statuses;
    QObject::connect(&controller, &Notifier::changed, &controller,
                     [&] { statuses.push_back(controller.state().status); });
    // The second terminal from the controller's own list is passed back, t2.
    await(controller.selectTerminal(controller.state().terminals[1]));

    // Choosing a terminal goes through loading again, because the catalog download happens at this
    // point.
    EXPECT_EQ(statuses, (std::vector<AuthStatus>{AuthStatus::loading, AuthStatus::loggedIn}));
    ASSERT_TRUE(controller.state().session.has_value());
    EXPECT_EQ(controller.state().session->terminalId, QStringLiteral("t2"));
    // The pending sign-in kept the server's "K001", even though "k001" was typed.
    EXPECT_EQ(controller.state().session->loginCode, QStringLiteral("K001"));
    EXPECT_TRUE(controller.state().terminals.empty());
    EXPECT_EQ(stored(ApiClient::lastLoginCodeKey), QStringLiteral("K001"));

    // Nothing waits any more: a second choice changes nothing.
    statuses.clear();
    // The terminals list is empty by now, so terminal1 is passed in from the test directly.
    await(controller.selectTerminal(terminal1));
    EXPECT_TRUE(statuses.empty());
    EXPECT_EQ(controller.state().session->terminalId, QStringLiteral("t2"));
}

// Fails the catalog download only after the sign-in is already waiting, so the failure comes from
// selectTerminal.
TEST_F(AuthControllerTest, AFailedTerminalChoiceShowsThePlainFailureText) {
    server.on("GET", "/api/v1/terminals", ScriptedReply::json({terminal1, terminal2}));
    await(controller.login(QStringLiteral("K001"), QStringLiteral("p")));
    server.on("GET", "/api/v1/products", ScriptedReply::json({{"message", "x"}}, 500));

    await(controller.selectTerminal(terminal2));

    EXPECT_EQ(controller.state().status, AuthStatus::error);
    // Unlike the login server_error case, the HTTP status text here is not wrapped in the
    // connection-error sentence.
    EXPECT_EQ(controller.state().error, QStringLiteral("HTTP 500 Internal Server Error"));
}

// With no pending sign-in, the call finishes without a signal and without any request.
TEST_F(AuthControllerTest, SelectTerminalWithoutAWaitingSignInDoesNothing) {
    std::vector<AuthStatus> statuses;
    QObject::connect(&controller, &Notifier::changed, &controller,
                     [&] { statuses.push_back(controller.state().status); });
    await(controller.selectTerminal(terminal1));
    EXPECT_TRUE(statuses.empty());
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(AuthControllerTest, SignOutForgetsTheTokensButKeepsTheCompanyAndTheCode) {
    env.store->put(QString::fromLatin1(ApiClient::companyInnKey), QStringLiteral("123456789"));
    server.on("POST", "/api/v1/auth/login",
              ScriptedReply::json(
                  {{"access_token", "tok"}, {"refresh_token", "ref"}, {"user", cashier()}}));
    await(controller.login(QStringLiteral("K001"), QStringLiteral("p")));
    ASSERT_EQ(controller.state().status, AuthStatus::loggedIn);

    const auto requestsBefore = server.requests().size();

    // logout() works only on local state and the store.
    await(controller.logout());

    EXPECT_EQ(controller.state().status, AuthStatus::loggedOut);
    EXPECT_FALSE(controller.state().session.has_value());
    EXPECT_EQ(server.requests().size(), requestsBefore) << "sign-out sends nothing";
    EXPECT_EQ(stored(ApiClient::accessTokenKey), std::nullopt);
    EXPECT_EQ(stored(ApiClient::refreshTokenKey), std::nullopt);
    EXPECT_EQ(stored(ApiClient::lastLoginCodeKey), QStringLiteral("K001"));
    EXPECT_EQ(stored(ApiClient::companyInnKey), QStringLiteral("123456789"));
}

// A sign-in still downloading when the cashier signs out must not sign the till back in.
TEST_F(AuthControllerTest, SignOutDuringASignInWins) {
    server.on("GET", "/api/v1/products",
              ScriptedReply::json({{"data", json::array()}}).delayedBy(300ms));
    auto login = controller.login(QStringLiteral("K001"), QStringLiteral("p"));
    // Waits until the products request has reached the server, so the logout really arrives during
    // the download and not before it.
    ASSERT_TRUE(testkit::waitUntil(
        [&] { return !server.requests("GET", "/api/v1/products").empty(); }));

    await(controller.logout());
    // The login is awaited after the logout; its late completion must leave the status at
    // loggedOut.
    await(std::move(login));

    EXPECT_EQ(controller.state().status, AuthStatus::loggedOut);
    EXPECT_FALSE(controller.state().session.has_value());
}

// company is the name checkInn must give back. message is the text after "Exception: " when the
// check fails. storedInn is what the store must hold afterwards.
struct InnCheckCase {
    const char* name;
    json answer;
    std::optional<QString> company;  // none: the check fails
    const char* message;             // the failure's message
    std::optional<QString> storedInn;
};

void PrintTo(const InnCheckCase& c, std::ostream* os) { *os << c.name; }

class CheckInnTest : public AuthControllerTest,
                     public ::testing::WithParamInterface<InnCheckCase> {};

TEST_P(CheckInnTest, StoresAConfirmedCompanyOnly) {
    const InnCheckCase& c = GetParam();
    server.on("POST", "/api/v1/auth/check-inn", ScriptedReply::json(c.answer));

    // Always sends "123456789". The answer's own "inn" may be a string or a number.
    const Outcome<QString> outcome = await(controller.checkInn(QStringLiteral("123456789")));
    if (c.company) {
        ASSERT_TRUE(outcome.ok());
        EXPECT_EQ(outcome.value(), *c.company);
    } else {
        // A failure must be an AuthCheckError, and its text carries the "Exception: " prefix.
        EXPECT_TRUE(testkit::failedWith<AuthCheckError>(outcome));
        EXPECT_EQ(outcome.failure().text.toStdString(), std::string("Exception: ") + c.message);
    }
    EXPECT_EQ(server.requests("POST", "/api/v1/auth/check-inn").at(0).json(),
              (json{{"inn", "123456789"}}));
    // The INN reaches the store only when the company is confirmed; a failed check leaves it
    // absent.
    EXPECT_EQ(stored(ApiClient::companyInnKey), c.storedInn);
}

// "found" counts only as the boolean true, so {"found", 1} fails with the plain not-found text. A
// numeric "inn" still ends up stored as the string "123456789".
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckInnTest,
    ::testing::Values(
        InnCheckCase{"found",
                     {{"found", true}, {"inn", "123456789"}, {"company", "Savdo MChJ"}},
                     QStringLiteral("Savdo MChJ"), "", QStringLiteral("123456789")},
        InnCheckCase{"found_numeric_inn",
                     {{"found", true}, {"inn", 123456789}, {"company", "Savdo"}},
                     QStringLiteral("Savdo"), "", QStringLiteral("123456789")},
        InnCheckCase{"not_found_with_message", {{"found", false}, {"message", "Yo'q"}},
                     std::nullopt, "Yo'q", std::nullopt},
        InnCheckCase{"not_found_plain", {{"found", false}}, std::nullopt, "Kompaniya topilmadi",
                     std::nullopt},
        InnCheckCase{"found_as_number", {{"found", 1}, {"inn", "1"}, {"company", "X"}},
                     std::nullopt, "Kompaniya topilmadi", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Every state change of the sign-in rebuilds what belongs to the signed-in user.
TEST(AuthProvidersTest, WatchersAreRebuiltAtEveryStateChange) {
    // Builds its own store and server, because the controller here comes from the container and
    // not from the fixture.
    testkit::TestEnvironment env;
    ScriptedServer server;
    // Both keys go in before makeContainer, so the ApiClient the container builds uses the
    // scripted server.
    env.store->put(QString::fromLatin1(ApiClient::baseUrlKey), server.url("/api/v1"));
    env.store->put(QString::fromLatin1(ApiClient::baseUrlMigratedKey), QStringLiteral("1"));
    server.on("POST", "/api/v1/auth/login",
              ScriptedReply::json({{"access_token", "tok"}, {"user", cashier()}}));
    server.on("GET", "/api/v1/auth/me", ScriptedReply::json(cashier()));
    server.on("GET", "/api/v1/terminals", ScriptedReply::json(json::array({terminal1})));
    server.on("GET", "/api/v1/products", ScriptedReply::json({{"data", json::array()}}));
    server.on("GET", "/api/v1/categories", ScriptedReply::json({{"data", json::array()}}));
    server.on("GET", "/api/v1/customers", ScriptedReply::json({{"data", json::array()}}));

    auto builds = std::make_shared<std::vector<AuthStatus>>();
    // Each build records the status it sees through watch(authProvider), so a rebuild triggered by
    // a state change shows up as a new entry.
    const ValueProvider<int> perUser{"perUser", [builds](Ref& ref) {
        builds->push_back(ref.watch(authProvider)->state().status);
        return std::make_shared<int>(0);
    }};
    auto container = env.makeContainer();

    QObject context;
    // The first read builds the value while signed out, which gives the leading loggedOut entry.
    container->read(perUser);
    // Read again as soon as it was dropped, as a screen would, to see every rebuild.
    container->listen(perUser, &context, [&] { container->read(perUser); });
    auto controller = container->read(authProvider);

    await(controller->login(QStringLiteral("K001"), QStringLiteral("p")));
    ASSERT_EQ(controller->state().status, AuthStatus::loggedIn);
    await(controller->logout());

    // One entry for the initial build, then one for each of loading, loggedIn and loggedOut.
    // Logging out rebuilds the per-user value too.
    EXPECT_EQ(*builds, (std::vector<AuthStatus>{AuthStatus::loggedOut, AuthStatus::loading,
                                                AuthStatus::loggedIn, AuthStatus::loggedOut}));
    EXPECT_EQ(server.requests("GET", "/api/v1/products").size(), 1u)
        << "the provider's controller downloads through the catalog sync";
}

}  // namespace
}  // namespace savdix
