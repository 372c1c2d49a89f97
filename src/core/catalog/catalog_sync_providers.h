#pragma once

#include "core/catalog/catalog_sync.h"
#include "core/providers/provider_container.h"

namespace savdix {

// The one catalog download of the process, on the API client and the shared database.
extern const ValueProvider<CatalogSync> catalogSyncProvider;

}  // namespace savdix
