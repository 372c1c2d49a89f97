#pragma once

#include "core/db/app_database.h"
#include "core/net/secure_store.h"
#include "core/providers/provider_container.h"

namespace savdix {

// The secure key/value store of the platform (the environment says which backend).
extern const ValueProvider<SecureStore> storageProvider;
// The one database object; the file is opened by its first job, not here.
extern const ValueProvider<AppDatabase> dbProvider;
// Whether the signed-in till is locked behind its PIN; back to no whenever a session ends.
extern const StateProvider<StateFlag<bool>> lockProvider;
// Whether the cashier screen shows its category sidebar.
extern const FlagProvider<bool> posSidebarProvider;
// Grows by one whenever a customer's debt changed, so the customers screen reloads.
extern const FlagProvider<int> customersDirtyProvider;

}  // namespace savdix
