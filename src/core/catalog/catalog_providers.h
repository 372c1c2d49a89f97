#pragma once

#include "core/catalog/live_search.h"
#include "core/catalog/product_repository.h"
#include "core/providers/provider_container.h"

namespace savdix {

// The catalog's search engine on the shared database; it starts building at its first use.
extern const ValueProvider<CatalogSearchEngine> catalogSearchEngineProvider;

// The one catalog reader of the process, on the shared database.
extern const ValueProvider<ProductRepository> productRepoProvider;

// The selling screen's searches as the cashier types: only the newest is answered, and a SQL
// search runs beside the database worker, never in front of a scan's lookups.
extern const ValueProvider<LiveSearch> liveSearchProvider;

}  // namespace savdix
