// Guards the catalog download: CatalogSync::pull of a generated catalog from savdix-backoffice
// (started in this process, on loopback) into an empty till database. Figures per run:
//   - the benchmark's own time: the whole pull (target for 100 k products: under 10 s);
//   - peak_above_idle_mb: the highest resident memory during the pull above the resident
//     memory just before it (target: under 50 MB). The server runs in the same process, so
//     its per-request work is counted too: the figure is an upper bound for the client;
//   - page_tx_p50_ms / page_tx_p99_ms: how long each page's transaction held the database
//     (target p99: under 50 ms);
//   - ui_stall_max_ms: the longest gap between two ticks of a 1 ms heartbeat timer on the
//     UI thread during the pull, i.e. the longest the UI went without handling events
//     (target: never more than 16 ms).
#include "bench_app.h"
#include "core/auth/auth_repository.h"
#include "core/catalog/catalog_sync.h"
#include "core/common/clock.h"
#include "core/db/app_database.h"
#include "core/net/api_client.h"
#include "core/net/network_manager_factory.h"
#include "platform/store/memory_secure_store.h"
#include "support/latency.h"
#include "support/process_memory.h"
#include "support/ui_stall_meter.h"
#include "testkit/await.h"

#include "back_office_server.h"
#include "demo_seeder.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

const char* const password = "bench-parol";

// One seeded server per catalog size, kept for the whole program.
savdix::backoffice::BackOfficeServer& serverWith(std::size_t products) {
    static std::map<std::size_t, std::unique_ptr<savdix::backoffice::BackOfficeServer>> servers;
    static std::vector<std::unique_ptr<QTemporaryDir>> folders;
    auto& server = servers[products];
    if (!server) {
        folders.push_back(std::make_unique<QTemporaryDir>());
        savdix::backoffice::ServerOptions options;
        options.port = 0;
        options.dataFolder = folders.back()->path().toStdString();
        options.hashStrength = savdix::backoffice::HashStrength::Minimum;
        server = std::make_unique<savdix::backoffice::BackOfficeServer>(options);
        savdix::backoffice::SeedOptions seed;
        seed.password = password;
        seed.pin = "1234";
        seed.generatedProducts = products;
        savdix::backoffice::seedDemo(server->database(), server->hasher(), server->clock(), seed);
        server->start();
    }
    return *server;
}

void BM_CatalogPull(benchmark::State& state) {
    savdix::bench::application();
    const auto products = static_cast<std::size_t>(state.range(0));
    auto& server = serverWith(products);

    auto store = std::make_shared<savdix::MemorySecureStore>();
    store->put(QStringLiteral("api_base_url"), QString::fromStdString(server.baseUrl()));
    store->put(QStringLiteral("api_base_url_migrated_v1"), QStringLiteral("1"));
    auto api = std::make_shared<savdix::ApiClient>(store, savdix::makeDirectNetworkManager());
    savdix::AuthRepository auth(api);
    savdix::testkit::await(auth.login(QStringLiteral("K001"), QString::fromLatin1(password)));
    auto clock = std::make_shared<savdix::SystemClock>();

    std::vector<double> pageMillis;
    double stallMax = 0;
    double peakAboveIdleMb = 0;
    int count = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        auto db = std::make_shared<savdix::AppDatabase>(
            QDir(folder.path()).filePath(QString::fromLatin1(savdix::AppDatabase::fileName)));
        savdix::testkit::await(db->open());
        savdix::CatalogSync sync(api, db, clock, [] { return QStringLiteral("uz"); });
        sync.setPageObserver([&](std::chrono::nanoseconds took) {
            pageMillis.push_back(static_cast<double>(took.count()) / 1e6);
        });

        savdix::bench::UiStallMeter stalls;
        savdix::bench::resetPeakMemory();
        const double idleKb = savdix::bench::statusKb("VmRSS");
        state.ResumeTiming();

        stalls.start();
        count = savdix::testkit::await(sync.pull(), 600s);
        stalls.stop();

        state.PauseTiming();
        peakAboveIdleMb = std::max(peakAboveIdleMb, (savdix::bench::statusKb("VmHWM") - idleKb) / 1024.0);
        stallMax = std::max(stallMax, stalls.longestMs());
        db.reset();
        state.ResumeTiming();
    }
    if (count != static_cast<int>(server.database().use([](SQLite::Database& db) {
            return db.execAndGet("SELECT COUNT(*) FROM products WHERE is_active = 1").getInt();
        }))) {
        state.SkipWithError("the pull did not bring every active product");
    }
    state.counters["products"] = count;
    state.counters["pages"] = static_cast<double>(pageMillis.size()) /
                              static_cast<double>(state.iterations());
    state.counters["page_tx_p50_ms"] = savdix::bench::percentile(pageMillis, 0.50);
    state.counters["page_tx_p99_ms"] = savdix::bench::percentile(pageMillis, 0.99);
    state.counters["page_tx_max_ms"] = savdix::bench::percentile(pageMillis, 1.0);
    state.counters["ui_stall_max_ms"] = stallMax;
    state.counters["peak_above_idle_mb"] = peakAboveIdleMb;
}
BENCHMARK(BM_CatalogPull)->Arg(10'000)->Arg(100'000)->Iterations(1)->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
