#pragma once

#include "router.h"
#include "server_context.h"

namespace savdix::backoffice {

// "/shifts/current", "/shifts/open", "/shifts/{id}/close".
void addShiftRoutes(Router& router, ServerContext& context);

}  // namespace savdix::backoffice
