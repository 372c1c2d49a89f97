#pragma once

#include "core/providers/provider_container.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_status.h"

namespace savdix {

// The outbox engine of the signed-in terminal (an empty terminal id without a session). Every
// change of the sign-in state disposes it and the next read builds a new one; it is built idle,
// the home frame starts it.
extern const ValueProvider<SyncEngine> syncEngineProvider;
// The latest outbox count of the current engine.
extern const StreamProvider<SyncStatus> syncStatusProvider;
// The current engine's count of background catalog downloads.
extern const StreamProvider<int> catalogUpdatesProvider;

}  // namespace savdix
