// Guards the outbox drain: SyncEngine::flush of a backlog of 10,000 events to savdix-backoffice
// (started in this process, on loopback) until every event is acknowledged. Figures per run:
//   - events_per_s: events acknowledged per second of drain (target: at least 5,000);
//   - request_mean_ms: the drain time per request of 100 events (select, send, server work,
//     answer, the results' transaction);
//   - ui_stall_max_ms: the longest gap between two ticks of a 1 ms heartbeat timer on the UI
//     thread during the drain, i.e. the longest the UI went without handling events (target:
//     never more than 16 ms); p50_us / p99_us: the median and 99th percentile of those gaps.
// The server runs in this process, so its work competes with the till's for the same cores.
#include "bench_app.h"
#include "core/auth/auth_repository.h"
#include "core/common/clock.h"
#include "core/db/app_database.h"
#include "core/net/api_client.h"
#include "core/net/connectivity_service.h"
#include "core/net/network_manager_factory.h"
#include "core/sync/sync_engine.h"
#include "platform/store/memory_secure_store.h"
#include "support/latency.h"
#include "support/ui_stall_meter.h"
#include "testkit/await.h"

#include "back_office_server.h"
#include "demo_seeder.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using json = nlohmann::ordered_json;

const char* const password = "bench-parol";

savdix::backoffice::BackOfficeServer& server() {
    static std::unique_ptr<savdix::backoffice::BackOfficeServer> instance;
    if (!instance) {
        savdix::backoffice::ServerOptions options;
        options.port = 0;
        options.hashStrength = savdix::backoffice::HashStrength::Minimum;
        instance = std::make_unique<savdix::backoffice::BackOfficeServer>(options);
        savdix::backoffice::SeedOptions seed;
        seed.password = password;
        seed.pin = "1234";
        savdix::backoffice::seedDemo(instance->database(), instance->hasher(), instance->clock(),
                                     seed);
        instance->start();
    }
    return *instance;
}

std::string uuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(); }

// A backlog of new-customer events, as the till writes them, all due now.
QCoro::Task<void> fillOutbox(savdix::AppDatabase& db, int count, std::string branch,
                             std::string createdAt) {
    return db.run([count, branch, createdAt](SQLite::Database& connection) {
        SQLite::Transaction transaction(connection);
        connection.exec("DELETE FROM sync_queue");
        SQLite::Statement insert(connection,
                                 "INSERT INTO sync_queue (event_uid, sequence, entity_type, "
                                 "entity_id, operation, payload, created_at) "
                                 "VALUES (?, ?, 'customer', ?, 'create', ?, ?)");
        for (int i = 1; i <= count; ++i) {
            const std::string id = uuid();
            const json payload{{"id", id},
                               {"name", "Mijoz " + std::to_string(i)},
                               {"phone", "+99890" + std::to_string(1000000 + i)},
                               {"branch_id", branch}};
            insert.bind(1, uuid());
            insert.bind(2, i);
            insert.bind(3, id);
            insert.bind(4, payload.dump());
            insert.bind(5, createdAt);
            insert.exec();
            insert.reset();
        }
        transaction.commit();
    });
}

// The reason a row was left behind, for the error message.
QCoro::Task<std::string> firstError(savdix::AppDatabase& db) {
    return db.run([](SQLite::Database& connection) {
        SQLite::Statement query(connection,
                                "SELECT status || ': ' || COALESCE(last_error, '') FROM sync_queue "
                                "WHERE status != 'acked' LIMIT 1");
        return query.executeStep() ? query.getColumn(0).getString() : std::string();
    });
}

QCoro::Task<int> acknowledged(savdix::AppDatabase& db) {
    return db.run([](SQLite::Database& connection) {
        return connection.execAndGet("SELECT COUNT(*) FROM sync_queue WHERE status = 'acked'")
            .getInt();
    });
}

void BM_OutboxDrain(benchmark::State& state) {
    savdix::bench::application();
    const int backlog = static_cast<int>(state.range(0));
    auto& backOffice = server();

    auto store = std::make_shared<savdix::MemorySecureStore>();
    store->put(QStringLiteral("api_base_url"), QString::fromStdString(backOffice.baseUrl()));
    store->put(QStringLiteral("api_base_url_migrated_v1"), QStringLiteral("1"));
    auto api = std::make_shared<savdix::ApiClient>(store, savdix::makeDirectNetworkManager());
    savdix::AuthRepository auth(api);
    savdix::testkit::await(auth.login(QStringLiteral("K001"), QString::fromLatin1(password)));
    const json me = savdix::testkit::await(auth.me());
    const std::string branch = me.value("branch_id", std::string());
    const QString terminal = QString::fromStdString(
        savdix::testkit::await(auth.terminals(QString::fromStdString(branch)))
            .at(0)
            .at("id")
            .get<std::string>());

    QTemporaryDir folder;
    auto db = std::make_shared<savdix::AppDatabase>(
        QDir(folder.path()).filePath(QString::fromLatin1(savdix::AppDatabase::fileName)));
    savdix::testkit::await(db->open());
    auto clock = std::make_shared<savdix::SystemClock>();
    auto connectivity = std::make_shared<savdix::ConnectivityService>(nullptr);
    auto engine = std::make_shared<savdix::SyncEngine>(api, nullptr, connectivity, db,
                                                       terminal, clock);

    std::vector<double> gaps;
    double stallMax = 0;
    double drainSeconds = 0;
    for (auto _ : state) {
        savdix::testkit::await(fillOutbox(*db, backlog, branch, clock->utcIsoNow().toStdString()));

        savdix::bench::UiStallMeter stalls([&gaps](double gap) { gaps.push_back(gap * 1000.0); });

        QElapsedTimer drain;
        stalls.start();
        drain.start();
        savdix::testkit::await(engine->flush(), 600s);
        const double seconds = static_cast<double>(drain.nsecsElapsed()) / 1e9;
        stalls.stop();

        state.SetIterationTime(seconds);
        drainSeconds += seconds;
        stallMax = std::max(stallMax, stalls.longestMs());
        if (savdix::testkit::await(acknowledged(*db)) != backlog) {
            const std::string reason =
                "the drain left events unacknowledged (" +
                savdix::testkit::await(firstError(*db)) + ")";
            state.SkipWithError(reason.c_str());
            break;
        }
    }
    state.counters["events_per_s"] =
        static_cast<double>(backlog) * static_cast<double>(state.iterations()) / drainSeconds;
    state.counters["request_mean_ms"] =
        drainSeconds * 1000.0 /
        (static_cast<double>(state.iterations()) * ((backlog + 99) / 100));
    state.counters["ui_stall_max_ms"] = stallMax;
    // Heartbeat gaps in microseconds: p50_us / p99_us.
    savdix::bench::reportPercentiles(state, gaps);
}
BENCHMARK(BM_OutboxDrain)->Arg(10'000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
