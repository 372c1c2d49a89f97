#pragma once

#include "router.h"
#include "server_context.h"

namespace savdix::backoffice {

// "/auth/check-inn", "/auth/login", "/auth/me", "/auth/refresh", "/auth/verify-pin", "/terminals".
void addAuthRoutes(Router& router, ServerContext& context);

}  // namespace savdix::backoffice
