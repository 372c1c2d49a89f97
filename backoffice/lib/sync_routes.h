#pragma once

#include "router.h"
#include "server_context.h"
#include "user_record.h"

#include <SQLiteCpp/Database.h>
#include <nlohmann/json.hpp>

#include <string>

namespace savdix::backoffice {

// "/sync/push": the tills' outbox, applied in one transaction per request.
void addSyncRoutes(Router& router, ServerContext& context);

// A push request's body applied for `user` in one transaction: the answer with one result per
// event. A body refused as a whole (no terminal of the caller's company, too many events,
// members of the wrong type) throws ApiError and writes nothing.
nlohmann::json applyPush(SQLite::Database& db, const UserRecord& user, const nlohmann::json& body,
                         const std::string& now);

}  // namespace savdix::backoffice
