/*
 * Wires the sync engine into the provider container. The engine provider watches the auth state,
 * so each change of sign-in rebuilds the engine with the session's terminal id. The two stream
 * providers watch that engine and forward its status and catalogUpdates signals into their sinks,
 * so they follow each new engine.
 */
#include "core/sync/sync_providers.h"

#include "core/auth/auth_providers.h"
#include "core/catalog/catalog_sync_providers.h"
#include "core/net/net_providers.h"
#include "core/providers/app_providers.h"

namespace savdix {

const ValueProvider<SyncEngine> syncEngineProvider{"syncEngineProvider", [](Ref& ref) {
    const auto auth = ref.watch(authProvider);
    const auto& session = auth->state().session;
    auto engine = std::make_shared<SyncEngine>(
        ref.read(apiProvider), ref.read(catalogSyncProvider), ref.read(connectivityProvider),
        ref.read(dbProvider), session ? session->terminalId : QString(), ref.env().clock,
        ref.env().syncIntervals);
    // A pass still running keeps the old engine alive; disposing it silences it at once.
    ref.onDispose([weak = std::weak_ptr<SyncEngine>(engine)] {
        // The hook holds only a weak pointer, so it does not keep the engine alive itself. If a
        // running pass still owns the engine, dispose() stops its timers and its signals.
        if (const auto old = weak.lock()) {
            old->dispose();
        }
    });
    return engine;
}};

const StreamProvider<SyncStatus> syncStatusProvider{
    "syncStatusProvider", [](Ref& ref, AsyncHolder<SyncStatus>& sink) {
        const auto engine = ref.watch(syncEngineProvider);
        // With the sink as the context object, Qt drops this connection when the sink is
        // destroyed.
        QObject::connect(engine.get(), &SyncEngine::status, &sink,
                         [&sink](SyncStatus value) { sink.setData(value); });
    }};

const StreamProvider<int> catalogUpdatesProvider{
    "catalogUpdatesProvider", [](Ref& ref, AsyncHolder<int>& sink) {
        const auto engine = ref.watch(syncEngineProvider);
        QObject::connect(engine.get(), &SyncEngine::catalogUpdates, &sink,
                         [&sink](int count) { sink.setData(count); });
    }};

}  // namespace savdix
