/*
 * Builds the catalog download from the API client and database providers, the environment's clock
 * and currentLanguageCode, which CatalogSync calls again at each pull.
 */
#include "core/catalog/catalog_sync_providers.h"

#include "core/i18n/current_language.h"
#include "core/net/net_providers.h"
#include "core/providers/app_providers.h"

namespace savdix {

const ValueProvider<CatalogSync> catalogSyncProvider{
    "catalogSyncProvider", [](Ref& ref) {
        return std::make_shared<CatalogSync>(ref.read(apiProvider), ref.read(dbProvider),
                                             ref.env().clock,
                                             &currentLanguageCode);
    }};

}  // namespace savdix
