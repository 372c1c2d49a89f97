/*
 * Turns the program's arguments into ProgramOptions and supplies the help text printed with them.
 * parseCommandLine walks argv once. It treats every argument except --help and -h as a name
 * followed by its value, and writes each value into the server, seed or fault part of the options.
 * Numeric values pass through wholeNumber for their range checks. Every problem is reported by
 * throwing std::invalid_argument with a message for the terminal, which main prints above
 * usageText.
 */
#include "command_line.h"

#include <stdexcept>

namespace savdix::backoffice {

namespace {

// Reads text as a whole number in [min, max] or throws naming the option. Starting value at min -
// 1 is what rejects empty text: stoll throws, used stays 0 and equals the size 0, so only the
// out-of-range value fails it. Trailing characters fail through used, e.g. "80x" stops after 2 of
// 3 characters. Text too large for long long makes stoll throw out_of_range, caught below like any
// other failure. Callers pass min 0 or 1, so min - 1 cannot overflow.
long long wholeNumber(const std::string& option, const std::string& text, long long min,
                      long long max) {
    std::size_t used = 0;
    long long value = min - 1;
    try {
        value = std::stoll(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != text.size() || value < min || value > max) {
        throw std::invalid_argument(option + " takes a whole number from " + std::to_string(min) +
                                    " to " + std::to_string(max));
    }
    return value;
}

}  // namespace

std::string usageText() {
    return R"(savdix-backoffice: the Savdix Kassa back-office server for demos and tests.

Usage: savdix-backoffice [options]

  --port N              port to listen on (default 8765; 0 picks a free one)
  --listen ADDRESS      address to listen on (default 127.0.0.1)
  --data FOLDER         keep the database in FOLDER/backoffice.db (default: in memory)
  --seed KIND           fill an empty database: "demo" (about 1,500 products) or
                        "catalog:N" (N generated products)
  --password TEXT       password of every seeded account (default: a random one each)
  --pin DIGITS          PIN of every seeded account, 4-6 digits (default: random)
  --token-ttl SECONDS   lifetime of access tokens (default 43200)
  --refresh-ttl SECONDS lifetime of refresh tokens (default 2592000)
  --app-version TEXT    version announced by /app/version (default 1.2.0)
  --app-url URL         installer address announced by /app/version (default empty)
  --fault ROUTE:RULES   misbehave on ROUTE ("/sync/push", "/shifts/{id}/close", "*");
                        RULES is a comma list of delay=MS, fail=RATE, status=CODE,
                        drop=RATE, malformed=RATE, partial=RATE (rates from 0
                        to 1); repeatable
  --fault-seed N        seed of the fault dice, for repeatable runs
  --help                show this text
)";
}

ProgramOptions parseCommandLine(int argc, const char* const argv[]) {
    ProgramOptions options;
    // Starts at 1 to skip the program name. A repeated option overwrites the earlier value, except
    // --fault, which appends one rule per use.
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // Help takes no value and does not end parsing, so a bad argument after it still throws
        // instead of showing help.
        if (option == "--help" || option == "-h") {
            options.showHelp = true;
            continue;
        }
        // Every other name needs a following value. A name in last place cannot tell an unknown
        // option from a missing value, hence the combined message; an empty last argument gets its
        // own message.
        if (i + 1 >= argc) {
            throw std::invalid_argument(
                option == "" ? "empty option" : "unknown option or missing value: " + option);
        }
        // The value is consumed before the name is checked, so an unknown option in the middle
        // swallows the next argument and is then rejected in the final branch.
        const std::string value = argv[++i];
        if (option == "--port") {
            // 0 is accepted and makes start pick a free port.
            options.server.port = static_cast<int>(wholeNumber(option, value, 0, 65535));
        } else if (option == "--listen") {
            options.server.host = value;
        } else if (option == "--data") {
            options.server.dataFolder = value;
        } else if (option == "--seed") {
            parseSeedKind(value);
            options.seed = value;
            options.seedOptions.generatedProducts = parseSeedKind(value);
        } else if (option == "--password") {
            options.seedOptions.password = value;
        } else if (option == "--pin") {
            options.seedOptions.pin = value;
        } else if (option == "--token-ttl") {
            // Both token lifetimes accept 1 to 315360000 seconds, which is 3650 days.
            options.server.accessTokenTtl =
                std::chrono::seconds(wholeNumber(option, value, 1, 315360000));
        } else if (option == "--refresh-ttl") {
            options.server.refreshTokenTtl =
                std::chrono::seconds(wholeNumber(option, value, 1, 315360000));
        } else if (option == "--app-version") {
            options.server.release.version = value;
        } else if (option == "--app-url") {
            options.server.release.url = value;
        } else if (option == "--fault") {
            options.faults.push_back(parseFaultOption(value));
        } else if (option == "--fault-seed") {
            // 4294967295 is 2^32 - 1, the largest 32-bit unsigned value, so the cast keeps every
            // accepted seed exactly where unsigned is 32 bits.
            options.server.faultSeed =
                static_cast<unsigned>(wholeNumber(option, value, 0, 4294967295LL));
        } else {
            throw std::invalid_argument("unknown option: " + option);
        }
    }
    return options;
}

}  // namespace savdix::backoffice
