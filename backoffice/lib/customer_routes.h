#pragma once

#include "router.h"
#include "server_context.h"

namespace savdix::backoffice {

// "/customers": the company's customers with their current debt.
void addCustomerRoutes(Router& router, ServerContext& context);

}  // namespace savdix::backoffice
