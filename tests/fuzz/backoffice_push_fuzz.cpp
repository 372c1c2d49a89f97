// The body of a till's push as the back-office server takes it: any body is applied, refused
// as a whole with a clear status, or answered event by event; nothing else escapes.
#include "api_error.h"
#include "database.h"
#include "demo_seeder.h"
#include "fuzz_input.h"
#include "json_input.h"
#include "password_hasher.h"
#include "sync_routes.h"
#include "user_record.h"

using namespace savdix::backoffice;

namespace {

struct Shop {
    Database db{""};
    UserRecord cashier;

    Shop() {
        SeedOptions seed;
        seed.password = "fuzz-password";
        seed.pin = "1234";
        seedDemo(db, PasswordHasher(HashStrength::Minimum), systemClock(), seed);
        cashier = db.use([](SQLite::Database& connection) {
            return findUsersByLogin(connection, "K002", std::nullopt).front();
        });
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Shop shop;
    try {
        nlohmann::json body = parseJsonObject(std::string(reinterpret_cast<const char*>(data), size));
        // The fuzzer cannot guess the seeded terminal's id: "own" stands for it.
        if (body.value("terminal_id", nlohmann::json()) == "own" && shop.cashier.terminalId) {
            body["terminal_id"] = *shop.cashier.terminalId;
        }
        const nlohmann::json answer = shop.db.use([&](SQLite::Database& db) {
            return applyPush(db, shop.cashier, body, "2026-12-15T09:30:00.000Z");
        });
        savdix::fuzz::require(answer.at("results").size() == body.at("events").size(),
                              "one result for every event pushed");
    } catch (const ApiError& refused) {
        savdix::fuzz::require(refused.status() >= 400 && refused.status() < 500,
                              "a refused body is the caller's fault, never the server's");
    }
    return 0;
}
