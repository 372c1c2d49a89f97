// Every route of the back-office server, answered in-process as the listening server routes it:
// the first byte picks the route, the rest is its body, its query or its path. Whatever a till
// or a stranger sends, the answer is the server's work or the caller's fault (a 4xx), never a
// failure of the server's own.
#include "back_office_server.h"
#include "demo_seeder.h"
#include "fuzz_input.h"
#include "router.h"
#include "user_record.h"

#include <array>
#include <string>
#include <string_view>

using namespace savdix::backoffice;

namespace {

enum class Part { Body, Query, Path };

struct RouteCase {
    const char* method;
    const char* path;  // the payload is put in place of "{}" for Part::Path
    Part part;
    bool token;
};

constexpr std::array<RouteCase, 13> routes{{
    {"POST", "/api/v1/auth/check-inn", Part::Body, false},
    {"POST", "/api/v1/auth/login", Part::Body, false},
    {"POST", "/api/v1/auth/refresh", Part::Body, false},
    {"POST", "/api/v1/auth/verify-pin", Part::Body, true},
    {"POST", "/api/v1/shifts/open", Part::Body, true},
    {"POST", "/api/v1/shifts/{}/close", Part::Path, true},
    {"POST", "/api/v1/sync/push", Part::Body, true},
    {"GET", "/api/v1/products", Part::Query, true},
    {"GET", "/api/v1/categories", Part::Query, true},
    {"GET", "/api/v1/customers", Part::Query, true},
    {"GET", "/api/v1/terminals", Part::Query, true},
    {"GET", "/api/v1/shifts/current", Part::Query, true},
    {"GET", "/storage/{}", Part::Path, false},
}};

struct Shop {
    BackOfficeServer server{[] {
        ServerOptions options;
        options.port = 0;
        options.hashStrength = HashStrength::Minimum;
        options.faultSeed = 1;
        return options;
    }()};
    std::string bearer;
    UserRecord cashier;
    std::string productId;

    Shop() {
        SeedOptions seed;
        seed.password = "fuzz-password";
        seed.pin = "1234";
        seedDemo(server.database(), server.hasher(), server.clock(), seed);
        cashier = server.database().use([](SQLite::Database& connection) {
            return findUsersByLogin(connection, "K002", std::nullopt).front();
        });
        productId = server.database().use([](SQLite::Database& connection) {
            return connection.execAndGet("SELECT id FROM products LIMIT 1").getString();
        });
        bearer = "Bearer " + server.tokens().issue(cashier.id).accessToken;
    }

    // The fuzzer cannot guess the seeded ids: @branch@, @terminal@, @shift@ and @product@ in
    // its input stand for the cashier's branch and terminal, the open shift and a product.
    std::string withIds(std::string text) {
        const std::pair<const char*, std::string> ids[] = {
            {"@branch@", cashier.branchId.value_or("")},
            {"@terminal@", cashier.terminalId.value_or("")},
            {"@product@", productId},
        };
        for (const auto& [name, id] : ids) {
            replaceAll(text, name, id);
        }
        if (text.find("@shift@") != std::string::npos) {
            replaceAll(text, "@shift@", openShiftId());
        }
        return text;
    }

    static void replaceAll(std::string& text, const std::string& name, const std::string& id) {
        for (auto at = text.find(name); at != std::string::npos; at = text.find(name, at + id.size())) {
            text.replace(at, name.size(), id);
        }
    }

    // The cashier's open shift, asked of the server as a till would.
    std::string openShiftId() {
        httplib::Request request;
        request.path = "/api/v1/shifts/current";
        request.headers.emplace("Authorization", bearer);
        const auto reply = server.answer("GET", request);
        const auto& shift = reply->body["shift"];
        return shift.is_object() && shift["id"].is_string() ? shift["id"].get<std::string>() : "none";
    }
};

void addQuery(httplib::Request& request, std::string_view text) {
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('&'), text.size());
        const std::string_view pair = text.substr(0, end);
        const std::size_t equals = std::min(pair.find('='), pair.size());
        request.params.emplace(std::string(pair.substr(0, equals)),
                               std::string(pair.substr(std::min(equals + 1, pair.size()))));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Shop shop;
    if (size == 0) {
        return 0;
    }
    const RouteCase& route = routes[data[0] % routes.size()];
    const std::string filled = shop.withIds(std::string(savdix::fuzz::bytes(data + 1, size - 1)));
    const std::string_view payload = filled;

    httplib::Request request;
    request.method = route.method;
    request.path = route.path;
    if (route.token) {
        request.headers.emplace("Authorization", shop.bearer);
    }
    switch (route.part) {
        case Part::Body:
            request.body = std::string(payload);
            break;
        case Part::Query:
            addQuery(request, payload);
            break;
        case Part::Path: {
            // A close takes "<id>\n<body>"; the stored file takes the whole payload as its path.
            const bool withBody = route.method == std::string_view("POST");
            const std::size_t newline = withBody ? std::min(payload.find('\n'), payload.size()) : payload.size();
            const std::string segment(payload.substr(0, newline));
            request.path.replace(request.path.find("{}"), 2, segment);
            if (withBody) {
                request.body = std::string(payload.substr(std::min(newline + 1, payload.size())));
            }
            break;
        }
    }

    const auto reply = shop.server.answer(route.method, request);
    if (!reply) {
        return 0;  // a path the fuzzer bent out of every route: the server answers 404 itself
    }
    savdix::fuzz::require(reply->status >= 200 && reply->status < 500,
                          "a request is the server's work or the caller's fault, never a server failure");
    if (!reply->contentType.empty()) {
        savdix::fuzz::require(reply->contentType == "image/png" && reply->status == 200,
                              "only a product's picture is served as a file");
    }
    return 0;
}
