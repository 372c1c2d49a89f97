#pragma once

#include <SQLiteCpp/Database.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace savdix::backoffice {

struct UserRecord {
    std::string id;
    std::string tenantId;
    std::optional<std::string> branchId;
    std::optional<std::string> terminalId;
    std::string name;
    std::string loginCode;
    std::string role;
    bool canUseTill = false;
    bool isActive = false;
    std::string passwordHash;
    std::optional<std::string> pinHash;
};

std::optional<UserRecord> findUserById(SQLite::Database& db, const std::string& id);
// Users with this login code, in one company when an INN is given, else in every company.
std::vector<UserRecord> findUsersByLogin(SQLite::Database& db, const std::string& loginCode,
                                         const std::optional<std::string>& tenantId);

// The user as the till reads it after sign-in and from "/auth/me".
nlohmann::json userJson(SQLite::Database& db, const UserRecord& user);

}  // namespace savdix::backoffice
