#pragma once

#include "router.h"
#include "server_context.h"

namespace savdix::backoffice {

// "/sync/push": the tills' outbox, applied in one transaction per request.
void addSyncRoutes(Router& router, ServerContext& context);

}  // namespace savdix::backoffice
