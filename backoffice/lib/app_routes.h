#pragma once

#include "router.h"
#include "server_context.h"

namespace savdix::backoffice {

// "/app/version": the newest till release and where its installer is.
void addAppRoutes(Router& router, ServerContext& context);

}  // namespace savdix::backoffice
