// Guards the hop to the database worker and back: nextSequence (a transaction of its own, one
// durable commit) and a setKv/getKv round trip. Each call is timed from the UI thread's request
// to its resumption there; p50_us and p99_us are reported beside the mean. Target: the bare hop
// (BM_WorkerHop) stays under 100 us at the median.
#include "bench_app.h"
#include "core/db/app_database.h"
#include "support/latency.h"
#include "support/run_task.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

namespace {

using savdix::AppDatabase;
using savdix::bench::runTask;

struct Fixture {
    QTemporaryDir dir;
    AppDatabase db{dir.filePath(AppDatabase::fileName)};
    Fixture() {
        savdix::bench::application();
        runTask(db.open());
    }
};

// An empty job: what the queue, the thread switch and the resumption cost by themselves.
void BM_WorkerHop(benchmark::State& state) {
    Fixture f;
    savdix::bench::measureCalls(state, [&](std::size_t) {
        return runTask(f.db.run([](SQLite::Database&) { return 1; }));
    });
}
BENCHMARK(BM_WorkerHop)->UseManualTime()->Iterations(20000);

void BM_NextSequence(benchmark::State& state) {
    Fixture f;
    savdix::bench::measureCalls(state, [&](std::size_t) { return runTask(f.db.nextSequence()); });
}
BENCHMARK(BM_NextSequence)->UseManualTime()->Iterations(3000);

void BM_SetKvGetKvRoundTrip(benchmark::State& state) {
    Fixture f;
    savdix::bench::measureCalls(state, [&](std::size_t i) {
        runTask(f.db.setKv(QStringLiteral("bench_key"), QString::number(i)));
        return runTask(f.db.getKv(QStringLiteral("bench_key")));
    });
}
BENCHMARK(BM_SetKvGetKvRoundTrip)->UseManualTime()->Iterations(3000);

}  // namespace

BENCHMARK_MAIN();
