// Guards the cost of one server call through ApiClient (request step with its store reads,
// headers, JSON decoding) on top of the bare network round trip, both against the test kit's
// loopback server. Reported per benchmark: p50_us and p99_us over every iteration.
#include "bench_app.h"
#include "core/net/api_client.h"
#include "core/net/http_transport.h"
#include "core/net/network_manager_factory.h"
#include "platform/store/memory_secure_store.h"
#include "testkit/await.h"
#include "testkit/scripted_server.h"

#include <benchmark/benchmark.h>

#include "support/latency.h"

#include <QElapsedTimer>

#include <algorithm>
#include <vector>

namespace {

using savdix::testkit::ScriptedReply;
using savdix::testkit::ScriptedServer;

// Canned body served to both benchmarks, so they differ only in the client path.
const nlohmann::ordered_json shiftAnswer = {
    {"shift", {{"id", 42}, {"opened_at", "2026-03-14T09:30:00.000Z"}, {"opening_cash", 500000.0}}},
    {"summary", {{"sales_count", 17}, {"sales_total", 1834500.0}, {"refunds_total", 0.0}}}};

// Adapts a call without arguments to measureCalls, which passes the iteration index.
template <typename Call>
void measure(benchmark::State& state, Call call) {
    savdix::bench::measureCalls(state, [&](std::size_t) { return call(); });
}

void BM_ApiClientGetRoundTrip(benchmark::State& state) {
    savdix::bench::application();
    ScriptedServer server;
    server.on("GET", "/api/v1/shifts/current", ScriptedReply::json(shiftAnswer));
    auto store = std::make_shared<savdix::MemorySecureStore>();
    // Preloads the values the client's request step reads from the store, so every measured call
    // goes out with them.
    store->put(QStringLiteral("access_token"), QStringLiteral("bench-token"));
    store->put(QStringLiteral("device_id"), QStringLiteral("till-1"));
    // The base URL ends in /api/v1, so the relative "/shifts/current" reaches the path scripted
    // above.
    savdix::ApiClient api(store, savdix::makeDirectNetworkManager(), {server.url("/api/v1"), {}});

    measure(state, [&] {
        return savdix::testkit::await(api.httpClient().get(QStringLiteral("/shifts/current")));
    });
}
// With UseManualTime the reported time is the one the benchmark sets per iteration, not the loop's
// wall clock.
BENCHMARK(BM_ApiClientGetRoundTrip)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_BareNetworkGetRoundTrip(benchmark::State& state) {
    savdix::bench::application();
    ScriptedServer server;
    server.on("GET", "/api/v1/shifts/current", ScriptedReply::json(shiftAnswer));
    auto manager = savdix::makeDirectNetworkManager();
    // A bare transport without the ApiClient layers: the request carries only its URL, giving the
    // baseline for the first benchmark.
    savdix::HttpTransport transport(*manager, {});
    const QUrl url(server.url("/api/v1/shifts/current"));

    measure(state, [&] {
        savdix::HttpRequest request;
        request.url = url;
        return savdix::testkit::await(transport.send(std::move(request))).status;
    });
}
BENCHMARK(BM_BareNetworkGetRoundTrip)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

// Supplies main, which parses the benchmark flags and runs both registered benchmarks.
BENCHMARK_MAIN();
