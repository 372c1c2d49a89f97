/*
 * Checks that malformed requests get the expected status with a JSON message and leave the server
 * running. Also unit-tests the EAN-13 helpers and the seed-kind parser. The request test seeds
 * only 20 products to keep setup short.
 */
#include "backoffice_fixture.h"
#include "demo_seeder.h"
#include "ean13.h"

namespace savdix::backoffice::test {
namespace {

class BadInputTest : public BackOfficeTest {
protected:
    std::optional<std::size_t> catalogSize() const override { return 20; }
};

// Every request is sent while the list is being built; the final /auth/me call shows the server
// still answers after all of them.
TEST_F(BadInputTest, EveryBadRequestGetsAJsonMessageAndTheServerStaysUp) {
    const std::string token = login("K001");
    const std::string big(5 * 1024 * 1024, 'x');
    struct Case {
        const char* name;
        httplib::Result result;
        int status;
    };
    std::vector<Case> cases;
    cases.push_back({"unknown route", client->Get("/api/v1/nothing/here", auth(token)), 404});
    cases.push_back({"unknown method", client->Delete("/api/v1/customers", auth(token)), 404});
    cases.push_back({"body not JSON",
                     client->Post("/api/v1/auth/login", "{\"login_code\":", "application/json"),
                     400});
    // Valid JSON but not an object, hence 422 rather than the parse-error 400.
    cases.push_back(
        {"body an array", client->Post("/api/v1/auth/login", "[1,2]", "application/json"), 422});
    cases.push_back({"empty body",
                     client->Post("/api/v1/auth/verify-pin", auth(token), "", "application/json"),
                     400});
    cases.push_back(
        {"invalid UTF-8",
         client->Post("/api/v1/auth/login", "{\"login_code\":\"\xff\xfe\",\"password\":\"x\"}",
                      "application/json"),
         400});
    // 5 MiB of filler, refused with 413.
    cases.push_back({"oversized body",
                     client->Post("/api/v1/sync/push", auth(token), big, "application/json"), 413});
    // 100000 opening brackets with no closing ones.
    cases.push_back(
        {"deep nesting",
         client->Post("/api/v1/auth/login", std::string(100000, '['), "application/json"), 400});
    // Valid JSON this time: parsed whole, its copies and dumps would recurse 200,000 levels.
    const std::string deepEvents = "{\"terminal_id\":\"t\",\"events\":" +
                                   std::string(200000, '[') + std::string(200000, ']') + "}";
    cases.push_back({"deep but valid nesting",
                     client->Post("/api/v1/sync/push", auth(token), deepEvents, "application/json"),
                     400});
    for (Case& c : cases) {
        ASSERT_TRUE(c.result) << c.name;
        EXPECT_EQ(c.result->status, c.status) << c.name;
        const json body = json::parse(c.result->body, nullptr, false);
        EXPECT_TRUE(body.is_object() && body["message"].is_string())
            << c.name << ": " << c.result->body;
    }
    EXPECT_EQ(get("/auth/me", token).status, 200);
}

TEST(Ean13Test, CheckDigitsMatchKnownCodes) {
    EXPECT_EQ(ean13("478", 0), "4780000000007");
    // Prefix and number form the first twelve digits and the check digit follows, so 400638 and
    // 133393 give 400638133393 plus check digit 1.
    EXPECT_EQ(ean13("400638", 133393), "4006381333931");
    EXPECT_TRUE(isValidEan13("4006381333931"));
    EXPECT_FALSE(isValidEan13("4006381333932"));
    // Twelve digits fail on length alone.
    EXPECT_FALSE(isValidEan13("400638133393"));
}

TEST(SeedKindTest, AcceptsDemoAndCatalogSizesOnly) {
    // demo gives nullopt, the same absent value that makes the fixture seed the demo catalog;
    // catalog:N gives N.
    EXPECT_EQ(parseSeedKind("demo"), std::nullopt);
    EXPECT_EQ(parseSeedKind("catalog:1000000"), 1000000u);
    // Rejected inputs: empty, wrong case, a missing or zero count, a sign, exponent notation, and
    // a count far above the accepted 1000000.
    for (const std::string bad :
         {"", "Demo", "catalog:", "catalog:0", "catalog:-5", "catalog:1e6", "catalog:99999999"}) {
        EXPECT_THROW(parseSeedKind(bad), std::invalid_argument) << bad;
    }
}

}  // namespace
}  // namespace savdix::backoffice::test
