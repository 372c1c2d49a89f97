#pragma once

#include "core/catalog/product_repository.h"
#include "core/providers/provider_container.h"

namespace savdix {

// The catalog's search engine on the shared database; it starts building at its first use.
extern const ValueProvider<CatalogSearchEngine> catalogSearchEngineProvider;

// The one catalog reader of the process, on the shared database.
extern const ValueProvider<ProductRepository> productRepoProvider;

}  // namespace savdix
