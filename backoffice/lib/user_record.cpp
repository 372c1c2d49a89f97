/*
 * Reads users rows into UserRecord and renders a user as JSON for the till. Both lookups share
 * kColumns, so readUser can read columns by position. findUserById returns at most the first row
 * and findUsersByLogin every match. userJson adds branch and company with two more queries.
 */
#include "user_record.h"

#include "sql_values.h"

#include <SQLiteCpp/Statement.h>

namespace savdix::backoffice {

namespace {

// The trailing space lets a WHERE clause be appended directly. readUser depends on this column
// order, so a new column must go last or shift every index.
constexpr const char* kColumns =
    "SELECT id, tenant_id, branch_id, terminal_id, name, login_code, role, can_use_till, "
    "is_active, password_hash, pin_hash FROM users ";

UserRecord readUser(SQLite::Statement& row) {
    UserRecord user;
    user.id = row.getColumn(0).getString();
    user.tenantId = row.getColumn(1).getString();
    user.branchId = optionalText(row.getColumn(2));
    user.terminalId = optionalText(row.getColumn(3));
    user.name = row.getColumn(4).getString();
    user.loginCode = row.getColumn(5).getString();
    user.role = row.getColumn(6).getString();
    // Flags are integers: any non-zero value reads as true.
    user.canUseTill = row.getColumn(7).getInt() != 0;
    user.isActive = row.getColumn(8).getInt() != 0;
    user.passwordHash = row.getColumn(9).getString();
    user.pinHash = optionalText(row.getColumn(10));
    return user;
}

}  // namespace

std::optional<UserRecord> findUserById(SQLite::Database& db, const std::string& id) {
    SQLite::Statement query(db, std::string(kColumns) + "WHERE id = ?");
    query.bind(1, id);
    if (!query.executeStep()) {
        return std::nullopt;
    }
    return readUser(query);
}

std::vector<UserRecord> findUsersByLogin(SQLite::Database& db, const std::string& loginCode,
                                         const std::optional<std::string>& tenantId) {
    SQLite::Statement query(
        db, std::string(kColumns) +
                "WHERE login_code = ? COLLATE NOCASE AND (? IS NULL OR tenant_id = ?)");
    query.bind(1, loginCode);
    bindText(query, 2, tenantId);
    bindText(query, 3, tenantId);
    std::vector<UserRecord> users;
    while (query.executeStep()) {
        users.push_back(readUser(query));
    }
    return users;
}

nlohmann::json userJson(SQLite::Database& db, const UserRecord& user) {
    nlohmann::json branch = nullptr;
    if (user.branchId) {
        SQLite::Statement query(db, "SELECT id, name FROM branches WHERE id = ?");
        query.bind(1, *user.branchId);
        // A branch_id with no branches row leaves branch null while branch_id still shows the id.
        if (query.executeStep()) {
            branch = {{"id", query.getColumn(0).getString()},
                      {"name", query.getColumn(1).getString()}};
        }
    }
    nlohmann::json company = nullptr;
    SQLite::Statement tenant(db, "SELECT name, inn FROM tenants WHERE id = ?");
    tenant.bind(1, user.tenantId);
    // A missing tenants row leaves company null.
    if (tenant.executeStep()) {
        company = {{"id", user.tenantId},
                   {"name", tenant.getColumn(0).getString()},
                   {"inn", tenant.getColumn(1).getString()}};
    }
    return {{"id", user.id},
            {"tenant_id", user.tenantId},
            {"name", user.name},
            {"login_code", user.loginCode},
            {"role", user.role},
            {"branch_id", user.branchId ? nlohmann::json(*user.branchId) : nlohmann::json()},
            {"branch", branch},
            {"terminal_id", user.terminalId ? nlohmann::json(*user.terminalId) : nlohmann::json()},
            {"company", company}};
}

}  // namespace savdix::backoffice
