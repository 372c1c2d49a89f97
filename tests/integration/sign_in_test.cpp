// Sign-in and the catalog download of the real client objects against the bundled back-office
// server, started in this process on a free loopback port.
#include "core/auth/auth_providers.h"
#include "core/net/api_client.h"
#include "core/net/net_providers.h"
#include "core/providers/app_providers.h"
#include "testkit/await.h"
#include "testkit/scripted_server.h"
#include "testkit/test_environment.h"

#include "back_office_server.h"
#include "demo_seeder.h"

#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace savdix {
namespace {

using testkit::await;

const char* const password = "kassa-parol";

// Returns column 0 of the first row; every caller passes a COUNT(*) query, which yields exactly
// one row.
std::int64_t countRows(SQLite::Database& db, const std::string& sql) {
    SQLite::Statement statement(db, sql);
    statement.executeStep();
    return statement.getColumn(0).getInt64();
}

class SignInTest : public ::testing::Test {
protected:
    // Order matters: the demo data is seeded before start, and the server's base URL is stored
    // before makeContainer so the client objects built by the container see it. Port 0 lets the
    // server pick a free port, which baseUrl() then reports, and the seeder hashes the password
    // and pin with the server's hasher at the strength set here.
    SignInTest() {
        backoffice::ServerOptions options;
        options.port = 0;
        options.hashStrength = backoffice::HashStrength::Minimum;
        server = std::make_unique<backoffice::BackOfficeServer>(options);
        backoffice::SeedOptions seed;
        seed.password = password;
        seed.pin = "1234";
        report = backoffice::seedDemo(server->database(), server->hasher(), server->clock(), seed);
        server->start();

        env.store->put(QString::fromLatin1(ApiClient::baseUrlKey),
                       QString::fromStdString(server->baseUrl()));
        env.store->put(QString::fromLatin1(ApiClient::baseUrlMigratedKey), QStringLiteral("1"));
        container = env.makeContainer();
        auth = container->read(authProvider);
    }

    // Waits up to 60 seconds instead of await's default 20, since a full sign-in also downloads a
    // catalog of over 1000 products. The login's own result is dropped; tests judge it by
    // auth->state().
    void signIn(const char* loginCode, const char* secret = password) {
        await(auth->login(QString::fromLatin1(loginCode), QString::fromLatin1(secret)),
              std::chrono::seconds(60));
    }

    // The lambda keeps its own copy of the SQL because it runs on the till database's worker
    // reached through dbProvider; await blocks until it returns.
    std::int64_t localCount(const char* sql) {
        const std::string query = sql;
        return await(container->read(dbProvider)->run(
            [query](SQLite::Database& db) { return countRows(db, query); }));
    }

    // Reads the back-office server's database directly rather than over HTTP, giving the figures
    // the client's local copy is checked against.
    std::int64_t serverCount(const std::string& sql) {
        return server->database().use([&](SQLite::Database& db) { return countRows(db, sql); });
    }

    // Reads the environment's store directly: nullopt means the key was never put or has been
    // removed, which is how the sign-out test sees the token erased.
    std::optional<QString> stored(const char* key) const {
        const auto found = env.store->values().constFind(QString::fromLatin1(key));
        if (found == env.store->values().cend()) {
            return std::nullopt;
        }
        return *found;
    }

    // Members are built in this order and destroyed in reverse, so auth and container go before
    // env, and the server is destroyed last.
    std::unique_ptr<backoffice::BackOfficeServer> server;
    backoffice::SeedReport report;
    testkit::TestEnvironment env;
    std::unique_ptr<ProviderContainer> container;
    std::shared_ptr<AuthController> auth;
};

TEST_F(SignInTest, FullSignInDownloadsTheDemoCatalog) {
    // Besides returning the company's name, a successful INN check stores the INN under
    // companyInnKey, as the third assertion checks.
    const Outcome<QString> company = await(auth->checkInn(QString::fromStdString(report.inn)));
    ASSERT_TRUE(company.ok()) << company.failure().text.toStdString();
    EXPECT_EQ(company.value(), QString::fromStdString(report.company));
    EXPECT_EQ(stored(ApiClient::companyInnKey), QString::fromStdString(report.inn));

    signIn("K001");

    const AuthState& state = auth->state();
    ASSERT_EQ(state.status, AuthStatus::loggedIn) << state.error.value_or(QString()).toStdString();
    EXPECT_EQ(state.session->userName, QStringLiteral("Dilshod Karimov"));
    EXPECT_EQ(state.session->loginCode, QStringLiteral("K001"));
    EXPECT_EQ(state.session->branchName, QStringLiteral("Chilonzor filiali"));
    EXPECT_EQ(state.session->terminalName, QStringLiteral("Kassa 1"));

    // Only active products on the server count, so the local table must hold exactly those; more
    // than 1000 means the download crossed several pages.
    const std::int64_t active = serverCount("SELECT COUNT(*) FROM products WHERE is_active = 1");
    ASSERT_GT(active, 1000) << "the demo catalog spans many pages";
    EXPECT_EQ(localCount("SELECT COUNT(*) FROM products"), active);
    EXPECT_EQ(localCount("SELECT COUNT(*) FROM categories"),
              serverCount("SELECT COUNT(*) FROM categories"));
    EXPECT_EQ(localCount("SELECT COUNT(*) FROM customers"),
              static_cast<std::int64_t>(report.customers));
    // NULL images are allowed; any other URL must start with the loopback address and some port.
    EXPECT_EQ(localCount("SELECT COUNT(*) FROM products WHERE image_url IS NOT NULL AND "
                         "image_url NOT LIKE 'http://127.0.0.1:%'"),
              0)
        << "every picture points at the configured server";
}

TEST_F(SignInTest, AUserWithAFixedTerminalSignsInAtIt) {
    signIn("K002");
    ASSERT_EQ(auth->state().status, AuthStatus::loggedIn);
    EXPECT_EQ(auth->state().session->terminalName, QStringLiteral("Kassa 2"));
    EXPECT_EQ(auth->state().session->branchName, QStringLiteral("Yunusobod filiali"));
}

// K003's branch has two terminals, so login stops in selectTerminal with both listed and nothing
// downloaded; choosing the second completes the sign-in and the download.
TEST_F(SignInTest, ABranchWithTwoTerminalsAsksForOne) {
    signIn("K003");
    ASSERT_EQ(auth->state().status, AuthStatus::selectTerminal);
    const auto terminals = auth->state().terminals;
    ASSERT_EQ(terminals.size(), 2u);
    EXPECT_EQ(localCount("SELECT COUNT(*) FROM products"), 0) << "no download before the choice";

    await(auth->selectTerminal(terminals[1]), std::chrono::seconds(60));

    ASSERT_EQ(auth->state().status, AuthStatus::loggedIn);
    EXPECT_EQ(auth->state().session->terminalId,
              QString::fromStdString(terminals[1].at("id").get<std::string>()));
    EXPECT_EQ(auth->state().session->loginCode, QStringLiteral("K003"));
    EXPECT_GT(localCount("SELECT COUNT(*) FROM products"), 1000);
}

struct RefusalCase {
    const char* name;
    const char* loginCode;
    const char* secret;
    const char* error;
};

// gtest finds this PrintTo by argument-dependent lookup when it prints a parameter, so failures
// show just the case's name.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class SignInRefusalTest : public SignInTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(SignInRefusalTest, ShowsTheServersReason) {
    const RefusalCase& c = GetParam();
    signIn(c.loginCode, c.secret);
    EXPECT_EQ(auth->state().status, AuthStatus::error);
    EXPECT_EQ(auth->state().error.value_or(QString()).toStdString(), c.error);
    EXPECT_FALSE(auth->state().session.has_value());
}

// Each case's name becomes its test name, so names must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SignInRefusalTest,
    ::testing::Values(RefusalCase{"wrong_password", "K001", "not-the-password",
                                  "Login yoki parol notoʻgʻri."},
                      RefusalCase{"no_till_access", "M001", password,
                                  "Bu foydalanuvchiga kassaga kirish ruxsati yoʻq."}),
    [](const auto& info) { return std::string(info.param.name); });

// With the server stopped the connection fails; the message wraps the transport's own reason, so
// only its fixed start and end are compared.
TEST_F(SignInTest, AnUnreachableServerSaysSo) {
    server->stop();
    signIn("K001");
    ASSERT_EQ(auth->state().status, AuthStatus::error);
    const QString error = auth->state().error.value_or(QString());
    EXPECT_TRUE(error.startsWith(QStringLiteral("Serverga ulanib bo'lmadi ("))) << error.toStdString();
    EXPECT_TRUE(error.endsWith(QStringLiteral("). Sozlamalarda API manzilini tekshiring.")));
}

// Logout removes the access token from the store but keeps the last login code in the API client.
TEST_F(SignInTest, SignOutKeepsTheLastLoginCode) {
    signIn("K001");
    ASSERT_EQ(auth->state().status, AuthStatus::loggedIn);
    ASSERT_TRUE(stored(ApiClient::accessTokenKey).has_value());

    EXPECT_TRUE(await(auth->logout()).ok());

    EXPECT_EQ(auth->state().status, AuthStatus::loggedOut);
    EXPECT_FALSE(auth->state().session.has_value());
    EXPECT_EQ(stored(ApiClient::accessTokenKey), std::nullopt);
    EXPECT_EQ(await(container->read(apiProvider)->lastLoginCode()), QStringLiteral("K001"));
}

}  // namespace
}  // namespace savdix
