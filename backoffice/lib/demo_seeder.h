#pragma once

#include "clock.h"
#include "database.h"
#include "password_hasher.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace savdix::backoffice {

struct SeedOptions {
    // No password or PIN is built into the program: when these are absent, every account
    // gets its own random one, shown once in the seed report and stored only as a hash.
    std::optional<std::string> password;
    std::optional<std::string> pin;
    // Absent: the hand-made demo catalog (about 1,500 products). Present: that many generated
    // products, for measuring large catalogs.
    std::optional<std::size_t> generatedProducts;
};

struct SeededAccount {
    std::string loginCode;
    std::string name;
    std::string role;
    bool tillAccess = false;
    std::string branch;
    std::string terminal;  // the fixed terminal, empty when the cashier chooses
    std::string password;
    std::string pin;
};

struct SeedReport {
    std::string company;
    std::string inn;
    std::vector<SeededAccount> accounts;
    std::size_t products = 0;
    std::size_t customers = 0;
};

// Parses "demo" or "catalog:N" into the catalog part of SeedOptions; throws
// std::invalid_argument for anything else.
std::optional<std::size_t> parseSeedKind(const std::string& text);

// Fills an empty database with one company: two branches (one with one terminal, one with
// two), three cashiers and a manager without till access, categories in four languages,
// products and customers (some owing money).
SeedReport seedDemo(Database& db, const PasswordHasher& hasher, const Clock& clock,
                    const SeedOptions& options);

// The accounts as a short text table for the person starting the server.
std::string formatSeedReport(const SeedReport& report);

}  // namespace savdix::backoffice
