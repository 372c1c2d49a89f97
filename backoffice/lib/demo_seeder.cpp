/*
 * Parses the --seed option and fills a database with one demo company. seedDemo first settles
 * every account's password and PIN, using the given value or a random one, and hashes them outside
 * the database lock. It then inserts tenant, branches, terminals, users, catalog and customers in
 * one transaction under Database::use. The report keeps the plain secrets so that formatSeedReport
 * can print them for the operator.
 */
#include "demo_seeder.h"

#include "catalog_data.h"
#include "product_seeder.h"
#include "uuid.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <future>
#include <sstream>
#include <stdexcept>

namespace savdix::backoffice {

namespace {

// Largest N accepted in "catalog:N".
constexpr std::size_t kMaxGeneratedProducts = 10'000'000;
// The alphabet leaves out look-alike characters: i, l, o, I, O, 0 and 1.
const std::string kPasswordAlphabet = "abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";

// branch and terminal are positions in branchNames and terminalPlan inside seedDemo.
struct AccountPlan {
    const char* login;
    const char* name;
    const char* role;
    bool tillAccess;
    int branch;    // index into the branches
    int terminal;  // index into the terminals, -1 for none
};

// Binds every value as text, in order, starting at parameter 1.
void insertRow(SQLite::Database& db, const std::string& sql,
               const std::vector<std::string>& values) {
    SQLite::Statement statement(db, sql);
    for (std::size_t i = 0; i < values.size(); ++i) {
        statement.bind(static_cast<int>(i + 1), values[i]);
    }
    statement.exec();
}

// Multiplication and % bind before +, so number = 1234567 + (index * 7919 % 8000000), which always
// has seven digits. For example, index 1 gives 1242486 and "+998 91 124-24-86".
std::string phoneFor(std::size_t index) {
    static const char* operators[] = {"90", "91", "93", "94", "97", "99", "33", "88"};
    const unsigned number = 1234567u + static_cast<unsigned>(index) * 7919u % 8000000u;
    std::ostringstream out;
    out << "+998 " << operators[index % 8] << ' ' << number / 10000 << '-' << (number / 100) % 100
        << '-' << number % 100;
    return out.str();
}

}  // namespace

// "demo" yields no count, which selects the hand-made catalog. "catalog:N" needs 1 to 8 plain
// digits, so stoul cannot overflow, and then N from 1 to kMaxGeneratedProducts. "catalog:0",
// "catalog:+5" and "catalog:" all throw.
std::optional<std::size_t> parseSeedKind(const std::string& text) {
    if (text == "demo") {
        return std::nullopt;
    }
    const std::string prefix = "catalog:";
    if (text.rfind(prefix, 0) == 0) {
        const std::string digits = text.substr(prefix.size());
        if (!digits.empty() && digits.size() <= 8 &&
            std::all_of(digits.begin(), digits.end(),
                        [](unsigned char c) { return std::isdigit(c); })) {
            const std::size_t n = std::stoul(digits);
            if (n >= 1 && n <= kMaxGeneratedProducts) {
                return n;
            }
        }
    }
    throw std::invalid_argument("--seed takes \"demo\" or \"catalog:N\" with N from 1 to " +
                                std::to_string(kMaxGeneratedProducts));
}

SeedReport seedDemo(Database& database, const PasswordHasher& hasher, const Clock& clock,
                    const SeedOptions& options) {
    // The PIN and password are checked only when given. Generated ones already have a valid
    // length.
    if (options.pin && (options.pin->size() < 4 || options.pin->size() > 6 ||
                        !std::all_of(options.pin->begin(), options.pin->end(),
                                     [](unsigned char c) { return std::isdigit(c); }))) {
        throw std::invalid_argument("a PIN has 4 to 6 digits");
    }
    if (options.password && options.password->size() < 6) {
        throw std::invalid_argument("a password has at least 6 characters");
    }
    SeedReport report;
    report.company = "Savdix Demo MCHJ";
    report.inn = "301234567";

    const std::vector<std::string> branchNames = {"Chilonzor filiali", "Yunusobod filiali"};
    const std::vector<std::pair<int, std::string>> terminalPlan = {
        {0, "Kassa 1"}, {1, "Kassa 1"}, {1, "Kassa 2"}};
    const std::vector<AccountPlan> plan = {
        {"K001", "Dilshod Karimov", "cashier", true, 0, -1},
        {"K002", "Malika Yusupova", "cashier", true, 1, 2},
        {"K003", "Sardor Rahimov", "cashier", true, 1, -1},
        {"M001", "Nodira Azimova", "manager", false, 0, -1},
    };

    // Secrets first, hashed two at a time: Argon2 is the slow part of seeding.
    for (const auto& account : plan) {
        SeededAccount seeded;
        seeded.loginCode = account.login;
        seeded.name = account.name;
        seeded.role = account.role;
        seeded.tillAccess = account.tillAccess;
        seeded.branch = branchNames[static_cast<std::size_t>(account.branch)];
        if (account.terminal >= 0) {
            seeded.terminal = terminalPlan[static_cast<std::size_t>(account.terminal)].second;
        }
        // A given password or PIN is shared by every account. When none is given, each account
        // draws its own.
        seeded.password = options.password.value_or(randomSecret(10, kPasswordAlphabet));
        seeded.pin = options.pin.value_or(randomSecret(4, "0123456789"));
        report.accounts.push_back(seeded);
    }
    // Secrets are interleaved, with the password at 2i and the PIN at 2i+1. The user insert below
    // reads hashed[i * 2] and hashed[i * 2 + 1] by the same rule, and it relies on report.accounts
    // following plan's order.
    std::vector<std::string> secrets;
    for (const auto& account : report.accounts) {
        secrets.push_back(account.password);
        secrets.push_back(account.pin);
    }
    std::vector<std::string> hashed(secrets.size());
    // The count is always even, so i + 1 is in range. other.get() waits for the second hash before
    // the next pair starts, so at most two hashes run at once.
    for (std::size_t i = 0; i < secrets.size(); i += 2) {
        auto other = std::async(std::launch::async, [&, i] { return hasher.hash(secrets[i + 1]); });
        hashed[i] = hasher.hash(secrets[i]);
        hashed[i + 1] = other.get();
    }

    // One time stamp is taken for every row of the seed.
    const std::string now = isoUtc(clock());
    database.use([&](SQLite::Database& db) {
        // An SQLiteCpp Transaction rolls back on destruction unless commit() ran, so an exception
        // anywhere below leaves no partial company.
        SQLite::Transaction tx(db);
        const std::string tenantId = newUuid();
        insertRow(db, "INSERT INTO tenants (id, name, inn) VALUES (?, ?, ?)",
                  {tenantId, report.company, report.inn});
        std::vector<std::string> branchIds;
        for (const auto& name : branchNames) {
            branchIds.push_back(newUuid());
            insertRow(db, "INSERT INTO branches (id, tenant_id, name) VALUES (?, ?, ?)",
                      {branchIds.back(), tenantId, name});
        }
        std::vector<std::string> terminalIds;
        // Terminal 0 goes to the first branch and terminals 1 and 2 to the second, which gives one
        // and two terminals.
        for (const auto& [branch, name] : terminalPlan) {
            terminalIds.push_back(newUuid());
            insertRow(db, "INSERT INTO terminals (id, branch_id, name) VALUES (?, ?, ?)",
                      {terminalIds.back(), branchIds[static_cast<std::size_t>(branch)], name});
        }
        for (std::size_t i = 0; i < plan.size(); ++i) {
            const AccountPlan& account = plan[i];
            SQLite::Statement user(
                db,
                "INSERT INTO users (id, tenant_id, branch_id, terminal_id, name, "
                "login_code, role, can_use_till, password_hash, pin_hash) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            user.bind(1, newUuid());
            user.bind(2, tenantId);
            user.bind(3, branchIds[static_cast<std::size_t>(account.branch)]);
            if (account.terminal >= 0) {
                user.bind(4, terminalIds[static_cast<std::size_t>(account.terminal)]);
            } else {
                // bind with only an index binds NULL: an account with terminal -1 has no fixed
                // terminal.
                user.bind(4);
            }
            user.bind(5, account.name);
            user.bind(6, account.login);
            user.bind(7, account.role);
            user.bind(8, account.tillAccess ? 1 : 0);
            user.bind(9, hashed[i * 2]);
            user.bind(10, hashed[i * 2 + 1]);
            user.exec();
        }

        // An absent generatedProducts selects the hand-made catalog. Otherwise that many products
        // are generated.
        report.products = seedCatalog(db, tenantId, options.generatedProducts, now);

        SQLite::Statement customer(
            db,
            "INSERT INTO customers (id, tenant_id, name, phone, card_code, branch_id, "
            "debt_balance, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        const auto& names = demoCustomerNames();
        for (std::size_t i = 0; i < names.size(); ++i) {
            // reset() is needed before the reused statement can be bound and executed again.
            customer.reset();
            customer.bind(1, "c" + std::to_string(i + 1));
            customer.bind(2, tenantId);
            customer.bind(3, names[i]);
            customer.bind(4, phoneFor(i));
            // Every fourth customer, starting with the first, gets a card code. i = 0 gives
            // SVX-100100 and i = 4 gives SVX-100104.
            if (i % 4 == 0) {
                customer.bind(5, "SVX-" + std::to_string(100100 + i));
            } else {
                customer.bind(5);
            }
            // Customers alternate between the two branches.
            customer.bind(6, branchIds[i % 2]);
            // Every third customer owes the shop something.
            customer.bind(7, i % 3 == 0 ? static_cast<double>(25000 + (i * 37000) % 850000) : 0.0);
            customer.bind(8, now);
            customer.bind(9, now);
            customer.exec();
        }
        report.customers = names.size();
        tx.commit();
    });
    return report;
}

// Prints a summary line and then a fixed-width row per account with its plain password and PIN. A
// role marked "*" has no till access. snprintf cuts a row at 199 characters.
std::string formatSeedReport(const SeedReport& report) {
    std::ostringstream out;
    out << report.company << ", INN " << report.inn << ": " << report.products << " products, "
        << report.customers << " customers\n";
    char line[200];
    std::snprintf(line, sizeof line, "  %-6s %-17s %-8s %-18s %-8s %-12s %s\n", "Login", "Name",
                  "Role", "Branch", "Terminal", "Password", "PIN");
    out << line;
    for (const auto& a : report.accounts) {
        const std::string role = a.tillAccess ? a.role : a.role + "*";
        std::snprintf(line, sizeof line, "  %-6s %-17s %-8s %-18s %-8s %-12s %s\n",
                      a.loginCode.c_str(), a.name.c_str(), role.c_str(), a.branch.c_str(),
                      a.terminal.empty() ? "-" : a.terminal.c_str(), a.password.c_str(),
                      a.pin.c_str());
        out << line;
    }
    out << "  (* no till access: signing in is refused with 403)\n";
    return out.str();
}

}  // namespace savdix::backoffice
