#pragma once

#include "router.h"
#include "server_context.h"

namespace savdix::backoffice {

// "/products" (paged), "/categories?lang=", and product pictures under "/storage/...".
void addCatalogRoutes(Router& router, ServerContext& context);

}  // namespace savdix::backoffice
