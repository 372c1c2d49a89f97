/*
 * Registers the catalog's values on the provider container. A search engine is made on the shared
 * database's file, and the product repository and live search each get the database together with
 * the engine read through `ref`.
 */
#include "core/catalog/catalog_providers.h"

#include "core/providers/app_providers.h"

namespace savdix {

const ValueProvider<CatalogSearchEngine> catalogSearchEngineProvider{
    "catalogSearchEngineProvider",
    [](Ref& ref) {
        // The engine takes the file path rather than the connection because its builds open a
        // read-only connection of their own on that file.
        return std::make_shared<CatalogSearchEngine>(ref.read(dbProvider)->filePath().toStdString());
    }};

const ValueProvider<ProductRepository> productRepoProvider{
    "productRepoProvider", [](Ref& ref) {
        return std::make_shared<ProductRepository>(ref.read(dbProvider), ref.env().clock,
                                                   ref.read(catalogSearchEngineProvider));
    }};

const ValueProvider<LiveSearch> liveSearchProvider{
    "liveSearchProvider", [](Ref& ref) {
        return std::make_shared<LiveSearch>(ref.read(dbProvider),
                                            ref.read(catalogSearchEngineProvider));
    }};

}  // namespace savdix
