/*
 * Drives the back office's auth routes through the fixture's request helpers (postRaw, post, get,
 * login, me) and checks each answer's HTTP status and body shape. Table-driven cases cover INN
 * lookup and login refusals; other tests cover terminal listing per branch, PIN checks, token
 * expiry and refresh, the bearer token requirement on protected routes and login throttling. The
 * fixture's clock is advanced by hand to reach the expiry and throttle windows.
 */
#include "backoffice_fixture.h"

namespace savdix::backoffice::test {
namespace {

class AuthRoutesTest : public BackOfficeTest {};

TEST_F(AuthRoutesTest, CheckInnAnswersFoundUnknownAndMalformed) {
    struct Case {
        std::string body;
        int status;
        std::optional<bool> found;
    };
    // Found and unknown INNs both answer 200; a short, numeric or non-digit INN answers 422, and a
    // body that is not JSON answers 400.
    const std::vector<Case> cases = {
        {R"({"inn":"301234567"})", 200, true},         {R"({"inn":"309999999"})", 200, false},
        {R"({"inn":"12345"})", 422, std::nullopt},     {R"({"inn":301234567})", 422, std::nullopt},
        {R"({"inn":"30123456x"})", 422, std::nullopt}, {R"(not json)", 400, std::nullopt},
    };
    for (const Case& c : cases) {
        // postRaw sends the body text as it stands, which lets the malformed JSON case reach the
        // route.
        const Answer answer = postRaw("/auth/check-inn", c.body);
        EXPECT_EQ(answer.status, c.status) << c.body;
        // The found flag is checked only for the two 200 cases.
        if (c.found) {
            EXPECT_EQ(answer.body["found"], *c.found) << c.body;
        }
        // A disengaged optional is not equal to true, so the unknown and the malformed cases all
        // take the else branch and must carry a message.
        if (c.found == true) {
            EXPECT_EQ(answer.body["inn"], kInn);
            EXPECT_EQ(answer.body["company"], "Savdix Demo MCHJ");
        } else {
            EXPECT_TRUE(answer.body["message"].is_string()) << c.body;
        }
    }
}

TEST_F(AuthRoutesTest, LoginRefusesWrongPasswordsAndUsersWithoutTillAccess) {
    struct Case {
        json body;
        int status;
    };
    // Wrong password, unknown login code and unknown INN all answer 401; a user without till
    // access answers 403; a numeric password or a missing login code answers 422.
    const std::vector<Case> cases = {
        {{{"inn", kInn}, {"login_code", "K001"}, {"password", "wrong-pass"}}, 401},
        {{{"inn", kInn}, {"login_code", "K999"}, {"password", kPassword}}, 401},
        {{{"inn", "309999999"}, {"login_code", "K001"}, {"password", kPassword}}, 401},
        {{{"inn", kInn}, {"login_code", "M001"}, {"password", kPassword}}, 403},
        {{{"login_code", "K001"}, {"password", 12345}}, 422},
        {{{"password", kPassword}}, 422},
    };
    for (const Case& c : cases) {
        const Answer answer = post("/auth/login", c.body);
        EXPECT_EQ(answer.status, c.status) << c.body.dump();
        // Each refusal carries a message and no access token.
        EXPECT_TRUE(answer.body["message"].is_string()) << c.body.dump();
        EXPECT_FALSE(answer.body.contains("access_token")) << c.body.dump();
    }
}

TEST_F(AuthRoutesTest, LoginWithoutInnFindsTheOnlyCompanyAndAnswersTokensAndUser) {
    // The lowercase "k002" comes back as "K002", so login codes are matched regardless of case.
    const Answer answer = post("/auth/login", {{"login_code", "k002"}, {"password", kPassword}});
    ASSERT_EQ(answer.status, 200) << answer.raw;
    EXPECT_TRUE(answer.body["access_token"].is_string());
    EXPECT_TRUE(answer.body["refresh_token"].is_string());
    EXPECT_EQ(answer.body["user"]["login_code"], "K002");

    const json user = me(answer.body["access_token"]);
    for (const char* member :
         {"id", "tenant_id", "name", "login_code", "branch_id", "terminal_id"}) {
        EXPECT_TRUE(user[member].is_string()) << member;
    }
    EXPECT_EQ(user["branch"]["name"], "Yunusobod filiali");
}

TEST_F(AuthRoutesTest, TerminalsListTheBranchAndRefuseOtherBranches) {
    const std::string k001 = login("K001");
    const std::string k002 = login("K002");
    const json user2 = me(k002);

    const Answer own = get("/terminals?branch_id=" + user2["branch_id"].get<std::string>(), k002);
    ASSERT_EQ(own.status, 200);
    // K002's branch lists 2 terminals, one of them K002's fixed terminal; K001 has no fixed
    // terminal and its own branch lists 1, so the two users are in different branches.
    ASSERT_EQ(own.body.size(), 2u);
    bool fixedTerminalListed = false;
    for (const json& terminal : own.body) {
        EXPECT_TRUE(terminal["name"].is_string());
        fixedTerminalListed = fixedTerminalListed || terminal["id"] == user2["terminal_id"];
    }
    EXPECT_TRUE(fixedTerminalListed);
    EXPECT_TRUE(me(k001)["terminal_id"].is_null());
    EXPECT_EQ(
        get("/terminals?branch_id=" + me(k001)["branch_id"].get<std::string>(), k001).body.size(),
        1u);

    // Asking for another branch's terminals answers 403, and omitting branch_id answers 422.
    EXPECT_EQ(get("/terminals?branch_id=" + user2["branch_id"].get<std::string>(), k001).status,
              403);
    EXPECT_EQ(get("/terminals", k001).status, 422);
}

TEST_F(AuthRoutesTest, VerifyPinIsValidOnlyForTheUsersOwnPin) {
    const std::string token = login("K001");
    // Only the user's own PIN is valid; a wrong PIN still answers with valid false, while a
    // too-short PIN or a numeric one answers 422.
    EXPECT_EQ(post("/auth/verify-pin", {{"pin", kPin}}, token).body["valid"], true);
    EXPECT_EQ(post("/auth/verify-pin", {{"pin", "1357"}}, token).body["valid"], false);
    EXPECT_EQ(post("/auth/verify-pin", {{"pin", "12"}}, token).status, 422);
    EXPECT_EQ(post("/auth/verify-pin", {{"pin", 2468}}, token).status, 422);
}

TEST_F(AuthRoutesTest, AccessTokensExpireAndRefreshGivesAWorkingOne) {
    const Answer signedIn =
        post("/auth/login", {{"inn", kInn}, {"login_code", "K001"}, {"password", kPassword}});
    const std::string access = signedIn.body["access_token"];
    const std::string refresh = signedIn.body["refresh_token"];
    EXPECT_EQ(get("/auth/me", access).status, 200);

    // After 601 seconds the access token is refused with 401, while the refresh token still gives
    // a new access token.
    clock.advance(std::chrono::seconds(601));
    const Answer expired = get("/auth/me", access);
    EXPECT_EQ(expired.status, 401);
    EXPECT_TRUE(expired.body["message"].is_string());

    const Answer renewed = post("/auth/refresh", {{"refresh_token", refresh}});
    ASSERT_EQ(renewed.status, 200);
    EXPECT_EQ(get("/auth/me", renewed.body["access_token"]).status, 200);

    // An access token is refused as a refresh token; the refresh token itself is refused once the
    // clock is 4201 seconds past login.
    EXPECT_EQ(post("/auth/refresh", {{"refresh_token", access}}).status, 401);
    clock.advance(std::chrono::seconds(3600));
    EXPECT_EQ(post("/auth/refresh", {{"refresh_token", refresh}}).status, 401);
}

TEST_F(AuthRoutesTest, EveryProtectedRouteWantsAValidBearerToken) {
    const std::vector<std::pair<std::string, std::string>> routes = {
        {"GET", "/auth/me"},
        {"GET", "/terminals?branch_id=x"},
        {"POST", "/auth/verify-pin"},
        {"GET", "/products"},
        {"GET", "/categories?lang=uz"},
        {"GET", "/customers"},
        {"GET", "/shifts/current"},
        {"POST", "/shifts/open"},
        {"POST", "/shifts/abc/close"},
        {"POST", "/sync/push"},
    };
    // Each protected route is tried with an empty and a malformed token, by GET or by POST with an
    // empty object.
    for (const std::string token : {"", "not-a-token"}) {
        for (const auto& [method, path] : routes) {
            const Answer answer =
                method == "GET" ? get(path, token) : post(path, json::object(), token);
            EXPECT_EQ(answer.status, 401) << method << " " << path;
            EXPECT_TRUE(answer.body["message"].is_string()) << path;
        }
    }
    // The version route answers without a token.
    const Answer version = get("/app/version");
    EXPECT_EQ(version.status, 200);
    EXPECT_EQ(version.body["version"], "1.3.0");
    EXPECT_EQ(version.body["url"], "http://127.0.0.1/savdix-setup-1.3.0.exe");
}

TEST_F(AuthRoutesTest, RepeatedWrongPasswordsAreThrottledEvenForTheRightOne) {
    const json wrong = {{"inn", kInn}, {"login_code", "K003"}, {"password", "guess"}};
    // Ten wrong passwords in a row for K003 each answer 401.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(post("/auth/login", wrong).status, 401);
    }
    const json right = {{"inn", kInn}, {"login_code", "K003"}, {"password", kPassword}};
    // After them even the right password answers 429, until the clock moves on by 301 seconds.
    EXPECT_EQ(post("/auth/login", right).status, 429);
    clock.advance(std::chrono::seconds(301));
    EXPECT_EQ(post("/auth/login", right).status, 200);
}

}  // namespace
}  // namespace savdix::backoffice::test
