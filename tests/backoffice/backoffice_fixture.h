/*
 * Shared harness for the back-office HTTP tests: each test gets a freshly seeded server on a
 * loopback port, an HTTP client aimed at it, and a clock that only the test moves. SetUp seeds the
 * database through the server's own database, hasher and clock. It then starts the server and only
 * after that builds the client, since the port is known only once the server has started. Request
 * helpers prefix paths with /api/v1 and fold each reply into an Answer, and the free builders at
 * the end produce events in the till's wire form for /sync/push.
 */
#pragma once

#include "back_office_server.h"
#include "demo_seeder.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace savdix::backoffice::test {

using nlohmann::json;

// Time that only moves when a test says so.
class ManualClock {
public:
    // The lambda captures this, so the ManualClock must outlive the server holding the Clock;
    // clock is declared before server, so it is destroyed after it.
    Clock clock() {
        return [this] {
            return std::chrono::system_clock::time_point(std::chrono::milliseconds(now_.load()));
        };
    }
    void advance(std::chrono::seconds by) { now_ += by.count() * 1000; }

private:
    // Holds milliseconds since the system_clock epoch, so advance(90s) adds 90000. It is atomic so
    // that advancing it and reading it on different threads is not a data race.
    std::atomic<long long> now_{1'717'200'000'000};
};

// status stays 0 and body stays null when no reply came; raw keeps the text for failure messages
// even when body could not be parsed.
struct Answer {
    int status = 0;
    json body;
    std::string raw;
};

inline constexpr const char* kPassword = "demo-pass-1";
inline constexpr const char* kPin = "2468";
inline constexpr const char* kInn = "301234567";

// A seeded server on an ephemeral loopback port and a client that talks to it over HTTP.
class BackOfficeTest : public ::testing::Test {
protected:
    // Products to generate; absent gives the demo catalog.
    virtual std::optional<std::size_t> catalogSize() const { return std::nullopt; }

    // Port 0 lets the system pick a free port, which port() reports after start. Seeding comes
    // before start, so requests only ever see the full seed. With the manual clock, the 600-second
    // access tokens expire only when a test advances time.
    void SetUp() override {
        ServerOptions options;
        options.host = "127.0.0.1";
        options.port = 0;
        options.hashStrength = HashStrength::Minimum;
        options.clock = clock.clock();
        options.accessTokenTtl = std::chrono::seconds(600);
        options.refreshTokenTtl = std::chrono::seconds(3600);
        options.release = {"1.3.0", "http://127.0.0.1/savdix-setup-1.3.0.exe"};
        options.faultSeed = 7;
        server = std::make_unique<BackOfficeServer>(options);
        SeedOptions seed;
        seed.password = kPassword;
        seed.pin = kPin;
        seed.generatedProducts = catalogSize();
        report = seedDemo(server->database(), server->hasher(), server->clock(), seed);
        server->start();
        client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
        client->set_read_timeout(10, 0);
    }

    void TearDown() override {
        client.reset();
        server.reset();
    }

    // A transport failure is recorded as a non-fatal failure and returns an empty Answer, so
    // callers fail on the status check instead of touching an empty result. Parsing does not
    // throw, so non-JSON text leaves body as a discarded value.
    static Answer answerOf(const httplib::Result& result) {
        if (!result) {
            ADD_FAILURE() << "no answer: " << httplib::to_string(result.error());
            return {};
        }
        Answer answer;
        answer.status = result->status;
        answer.raw = result->body;
        answer.body = json::parse(result->body, nullptr, false);
        return answer;
    }

    // An empty token sends no header, which is how the helpers make unauthenticated calls.
    static httplib::Headers auth(const std::string& token) {
        if (token.empty()) {
            return {};
        }
        return {{"Authorization", "Bearer " + token}};
    }

    Answer get(const std::string& path, const std::string& token = {}) {
        return answerOf(client->Get(("/api/v1" + path).c_str(), auth(token)));
    }

    Answer postRaw(const std::string& path, const std::string& body,
                   const std::string& token = {}) {
        return answerOf(
            client->Post(("/api/v1" + path).c_str(), auth(token), body, "application/json"));
    }

    Answer post(const std::string& path, const json& body, const std::string& token = {}) {
        return postRaw(path, body.dump(), token);
    }

    // Signs in with the seeded password and returns the access token.
    std::string login(const std::string& loginCode) {
        // Uses EXPECT rather than ASSERT: on failure the test goes on with an empty token, and
        // later calls carry no Authorization header.
        const Answer answer = post(
            "/auth/login", {{"inn", kInn}, {"login_code", loginCode}, {"password", kPassword}});
        EXPECT_EQ(answer.status, 200) << answer.raw;
        return answer.body.value("access_token", "");
    }

    json me(const std::string& token) { return get("/auth/me", token).body; }

    // The first terminal of the user's branch.
    std::string terminalOf(const std::string& token) {
        const json user = me(token);
        const Answer answer =
            get("/terminals?branch_id=" + user["branch_id"].get<std::string>(), token);
        // at(0) throws if the branch has no terminals.
        return answer.body.at(0)["id"];
    }

    json product(const std::string& token, const std::string& id) {
        // Scans only one page of up to 1000 products, so an id beyond the first 1000 reports a
        // failure.
        const Answer page = get("/products?per_page=1000&page=1", token);
        for (const json& p : page.body["data"]) {
            if (p["id"] == id) {
                return p;
            }
        }
        ADD_FAILURE() << "product " << id << " not on page 1";
        return {};
    }

    json customer(const std::string& token, const std::string& id) {
        const Answer list = get("/customers", token);
        for (const json& c : list.body["data"]) {
            if (c["id"] == id) {
                return c;
            }
        }
        // Returns null rather than failing when the id is absent, so tests can use is_null() to
        // prove a customer was never written.
        return {};
    }

    ManualClock clock;
    std::unique_ptr<BackOfficeServer> server;
    std::unique_ptr<httplib::Client> client;
    SeedReport report;
};

// Builders of pushed events in the till's wire form.
inline json payment(const std::string& id, const std::string& method, double amount) {
    return {{"id", id},
            {"sale_id", ""},
            {"method", method},
            {"amount", amount},
            {"tendered", nullptr},
            {"change", 0.0},
            {"reference", nullptr},
            {"provider", nullptr}};
}

inline json saleLine(const std::string& id, const std::string& productId, double quantity,
                     double price) {
    // Prices include 12% VAT, so its share is 12/112 of the line: one item at 10000 gives
    // vat_amount of about 1071.43.
    return {{"id", id},
            {"sale_id", ""},
            {"product_id", productId},
            {"name", "Mahsulot " + productId},
            {"barcode", nullptr},
            {"mxik", nullptr},
            {"quantity", quantity},
            {"unit_price", price},
            {"cost_price", 0.0},
            {"discount", 0.0},
            {"vat_rate", 12.0},
            {"vat_amount", quantity * price * 12 / 112},
            {"line_total", quantity * price},
            {"mark_code", nullptr}};
}

inline json salePayload(const std::string& saleId, const std::string& type, const json& shiftId,
                        const json& items, const json& payments, const json& customerId = nullptr,
                        const json& refundOf = nullptr) {
    // Totals are the sum of line totals with no discount: lines of 10000 and 3000 give a total of
    // 13000 and a vat_total of about 1392.86.
    double total = 0;
    for (const json& item : items) {
        total += item["line_total"].get<double>();
    }
    return {{"id", saleId},
            {"branch_id", "b"},
            {"terminal_id", "t"},
            {"shift_id", shiftId},
            {"cashier_id", "u"},
            {"customer_id", customerId},
            {"receipt_number", nullptr},
            {"type", type},
            {"refund_of", refundOf},
            {"subtotal", total},
            {"discount_total", 0.0},
            {"vat_total", total * 12 / 112},
            {"total", total},
            {"status", "completed"},
            {"sync_status", "local"},
            {"fiscal_status", "pending"},
            {"sold_at", "2024-06-01T10:00:00.000Z"},
            {"items", items},
            {"payments", payments}};
}

inline json event(const std::string& uid, const std::string& type, const json& payload) {
    // entity_id copies the payload's id when the payload is an object; every event is a create
    // with sequence 1.
    return {{"event_uid", uid},
            {"entity_type", type},
            {"entity_id", payload.is_object() ? payload.value("id", "") : ""},
            {"operation", "create"},
            {"sequence", 1},
            {"payload", payload},
            {"created_at", "2024-06-01T10:00:00.000Z"}};
}

}  // namespace savdix::backoffice::test
