// The catalog search engine against the SQL statement it replaces, on generated catalogs of
// 10 k, 100 k and 1 M products, both measured in the same run through ProductRepository (the
// database worker and back on this thread, as a screen awaits a call). Figures guarded, at 1 M:
//   - keystroke search: every query p50 <= 5 ms and p99 <= 20 ms, at least 50x faster than the
//     statement (counters engine_p50_us, engine_p99_us, sql_p50_us, speedup);
//   - category sidebar: categories <= 20 ms; scale labels: findByPlu <= 0.2 ms, hit and miss;
//   - index_mb: the index's memory, <= 150 MB;
//   - apply_page_p50_us / p99: a downloaded page of 100 products taken into the index, <= 5 ms;
//   - startup: the background build (build_ms) with the UI thread's longest stall
//     (ui_stall_max_ms, the longest gap of a 1 ms heartbeat) under 16 ms; beside it the same
//     heartbeat as long again with nothing running (idle_stall_max_ms), the machine's own
//     gaps, and how many gaps of either passed 16 ms.
// The catalogs are shared with catalog_queries_bench (support/cached_catalog.h).
#include "bench_app.h"
#include "core/catalog/catalog_search_engine.h"
#include "core/catalog/product_repository.h"
#include "support/cached_catalog.h"
#include "support/catalog_generator.h"
#include "support/latency.h"
#include "support/run_task.h"
#include "support/ui_stall_meter.h"

#include <benchmark/benchmark.h>

#include <SQLiteCpp/Transaction.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using savdix::AppDatabase;
using savdix::CatalogSearchEngine;
using savdix::ProductRepository;
using savdix::bench::CatalogGenerator;
using savdix::bench::percentile;
using savdix::bench::runTask;

constexpr std::uint64_t catalogSeed = savdix::bench::cachedCatalogSeed;

struct Catalog {
    std::shared_ptr<AppDatabase> db;
    std::shared_ptr<CatalogSearchEngine> engine;
    std::unique_ptr<ProductRepository> indexed;
    std::unique_ptr<ProductRepository> sql;
    double buildMs = 0;
    double stallMs = 0;
    int longGaps = 0;  // heartbeat gaps over 16 ms while building
    double idleStallMs = 0;
    int idleLongGaps = 0;
    double rssGrowthMb = 0;
};

double rssMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return 0;
}

void pause(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Starts the engine on a written catalog and waits for its index while a 1 ms heartbeat on
// this (the UI) thread records the longest gap between its ticks.
void startEngine(Catalog& catalog) {
    int longGaps = 0;
    savdix::bench::UiStallMeter stalls([&longGaps](double gap) { longGaps += gap > 16 ? 1 : 0; });
    const double rssBefore = rssMb();
    QElapsedTimer took;
    took.start();
    stalls.start();
    catalog.engine = std::make_shared<CatalogSearchEngine>(catalog.db->filePath().toStdString());
    auto engine = catalog.engine;
    while (!runTask(catalog.db->run(
        [engine](SQLite::Database& connection) { return engine->ready(connection); }))) {
        pause(5);
    }
    stalls.stop();
    catalog.buildMs = static_cast<double>(took.nsecsElapsed()) / 1e6;
    catalog.stallMs = stalls.longestMs();
    catalog.longGaps = longGaps;
    catalog.rssGrowthMb = rssMb() - rssBefore;

    // The machine's own gaps: the same heartbeat as long again (at most 10 s) with nothing of
    // ours running, so that a busy machine's scheduling can be told from the build's.
    int idleLongGaps = 0;
    savdix::bench::UiStallMeter idle([&idleLongGaps](double gap) { idleLongGaps += gap > 16 ? 1 : 0; });
    idle.start();
    pause(static_cast<int>(std::min(catalog.buildMs, 10000.0)));
    idle.stop();
    catalog.idleStallMs = idle.longestMs();
    catalog.idleLongGaps = idleLongGaps;
}

Catalog& catalog(std::size_t size) {
    static std::map<std::size_t, Catalog> open;
    auto found = open.find(size);
    if (found != open.end()) {
        return found->second;
    }
    savdix::bench::application();
    Catalog entry;
    entry.db = savdix::bench::openCachedCatalog(size);
    // Warm the file's pages as a till that has been selling would have them.
    runTask(entry.db->run([](SQLite::Database& connection) {
        connection.execAndGet("SELECT COUNT(*) FROM products WHERE name LIKE '%x%'");
    }));
    auto clock = std::make_shared<savdix::SystemClock>();
    entry.sql = std::make_unique<ProductRepository>(entry.db, clock);
    startEngine(entry);
    entry.indexed = std::make_unique<ProductRepository>(entry.db, clock, entry.engine);
    return open.emplace(size, std::move(entry)).first->second;
}

template <typename Call>
std::vector<double> timeCalls(int calls, Call call) {
    std::vector<double> micros;
    QElapsedTimer timer;
    for (int i = 0; i < calls; ++i) {
        timer.start();
        auto result = call(i);
        micros.push_back(static_cast<double>(timer.nsecsElapsed()) / 1000.0);
        benchmark::DoNotOptimize(result);
    }
    return micros;
}

// Calls of the statement cost about as much as the catalog is large.
int sqlCalls(std::size_t size) {
    return size >= 1000000 ? 7 : size >= 100000 ? 25 : 100;
}

// One benchmark per figure: the engine's calls are the timed ones; the statement's calls of the
// same question run right after them and are reported beside them.
template <typename Call>
void compare(benchmark::State& state, std::size_t size, Call call) {
    Catalog& c = catalog(size);
    std::vector<double> engine;
    std::vector<double> sql;
    for (auto _ : state) {
        engine = timeCalls(300, [&](int i) { return call(*c.indexed, i); });
        sql = timeCalls(sqlCalls(size), [&](int i) { return call(*c.sql, i); });
        state.SetIterationTime(percentile(engine, 0.5) / 1e6);
    }
    const double engineP50 = percentile(engine, 0.5);
    state.counters["engine_p50_us"] = engineP50;
    state.counters["engine_p99_us"] = percentile(engine, 0.99);
    state.counters["sql_p50_us"] = percentile(sql, 0.5);
    state.counters["speedup"] = engineP50 > 0 ? percentile(sql, 0.5) / engineP50 : 0;
}

void search(benchmark::State& state, std::size_t size, const char* text, bool withCategory) {
    const QString query = QString::fromUtf8(text);
    const std::optional<QString> category =
        withCategory ? std::optional<QString>(QStringLiteral("cat-01")) : std::nullopt;
    std::size_t rows = 0;
    compare(state, size, [&](ProductRepository& repo, int) {
        auto found = runTask(repo.query(category, QStringLiteral("all"), query));
        rows = found.size();
        return found;
    });
    state.counters["rows"] = static_cast<double>(rows);

    // Where the time goes, measured on the worker itself: the index's walk alone, and the walk
    // with the reading of the rows into records (the rest of a call is the two thread hops).
    Catalog& c = catalog(size);
    auto engine = c.engine;
    savdix::CatalogFilter filter;
    if (withCategory) {
        filter.categoryId = "cat-01";
    }
    const std::string utf8 = query.toStdString();
    const auto onWorker = [&](bool readRows) {
        return runTask(c.db->run([engine, filter, utf8, readRows](SQLite::Database& connection) {
            std::vector<double> micros;
            for (int i = 0; i < 300; ++i) {
                const auto started = std::chrono::steady_clock::now();
                if (readRows) {
                    benchmark::DoNotOptimize(
                        engine->search(connection, utf8, filter, ProductRepository::listLimit));
                } else {
                    benchmark::DoNotOptimize(
                        engine->hits(connection, utf8, filter, ProductRepository::listLimit));
                }
                micros.push_back(std::chrono::duration<double, std::micro>(
                                     std::chrono::steady_clock::now() - started)
                                     .count());
            }
            return micros;
        }));
    };
    const auto walk = onWorker(false);
    const auto withRows = onWorker(true);
    state.counters["index_p50_us"] = percentile(walk, 0.5);
    state.counters["index_p99_us"] = percentile(walk, 0.99);
    state.counters["worker_p50_us"] = percentile(withRows, 0.5);
}

using savdix::bench::samplePlus;

void findByPluHit(benchmark::State& state, std::size_t size) {
    const auto plus = samplePlus(size);
    compare(state, size, [&](ProductRepository& repo, int i) {
        auto found = runTask(repo.findByPlu(plus[static_cast<std::size_t>(i) % plus.size()]));
        if (!found) {
            state.SkipWithError("a generated PLU was not found");
        }
        return found;
    });
}

void findByPluMiss(benchmark::State& state, std::size_t size) {
    compare(state, size, [&](ProductRepository& repo, int) {
        auto found = runTask(repo.findByPlu(QStringLiteral("0098765")));
        if (found) {
            state.SkipWithError("a PLU that no product has was found");
        }
        return found;
    });
}

void categories(benchmark::State& state, std::size_t size) {
    compare(state, size, [&](ProductRepository& repo, int) { return runTask(repo.categories()); });
}

void startup(benchmark::State& state, std::size_t size) {
    Catalog& c = catalog(size);
    for (auto _ : state) {
        state.SetIterationTime(c.buildMs / 1e3);
    }
    auto engine = c.engine;
    state.counters["build_ms"] = c.buildMs;
    state.counters["ui_stall_max_ms"] = c.stallMs;
    state.counters["ui_gaps_over_16ms"] = c.longGaps;
    state.counters["idle_stall_max_ms"] = c.idleStallMs;
    state.counters["idle_gaps_over_16ms"] = c.idleLongGaps;
    state.counters["index_mb"] = static_cast<double>(runTask(c.db->run(
                                     [engine](SQLite::Database&) { return engine->memoryBytes(); }))) /
                                 (1024.0 * 1024.0);
    state.counters["rss_growth_mb"] = c.rssGrowthMb;
}

// A downloaded page: 100 products written again as the catalog download writes them (insert
// or replace, so each gets a new rowid), then taken into the index after the commit.
void applyPage(benchmark::State& state, std::size_t size) {
    Catalog& c = catalog(size);
    const CatalogGenerator generator(catalogSeed);
    auto engine = c.engine;
    std::vector<double> micros;
    std::size_t page = 0;
    for (auto _ : state) {
        std::vector<std::pair<savdix::Product, bool>> products;
        const std::size_t first = (page++ * 7919 * 100) % (size - 100);
        for (std::size_t i = first; i < first + 100; ++i) {
            products.emplace_back(generator.product(i), generator.isActive(i));
        }
        runTask(c.db->run([products](SQLite::Database& connection) {
            SQLite::Transaction transaction(connection);
            savdix::bench::ProductWriter writer(connection);
            for (const auto& [product, active] : products) {
                writer.write(product, active);
            }
            transaction.commit();
        }));
        // The changes are taken in by the engine's next call, as a search would make it.
        const double took = static_cast<double>(runTask(c.db->run([engine](SQLite::Database& connection) {
            engine->catchUp(connection);
            return engine->lastApplyTime().count();
        }))) / 1000.0;
        micros.push_back(took);
        state.SetIterationTime(took / 1e6);
    }
    state.counters["apply_page_p50_us"] = percentile(micros, 0.5);
    state.counters["apply_page_p99_us"] = percentile(micros, 0.99);
}

void registerAll(const std::vector<std::size_t>& sizes) {
    struct Query {
        const char* name;
        const char* text;
    };
    const Query queries[] = {
        {"1char", "s"},          {"2chars", "ch"},        {"sut", "sut"},
        {"word6", "qaymoq"},     {"barcode478", "478"},   {"rare", "surxondaryo"},
        {"nomatch", "zqxjv"},
    };
    for (const std::size_t size : sizes) {
        // Names made with QString: GCC 12 reports a false overlap for std::string sums in Release.
        const auto add = [size](const QString& name, auto fn) {
            const std::string full = QStringLiteral("%1/%2").arg(name).arg(size).toStdString();
            benchmark::RegisterBenchmark(full.c_str(), fn)
                ->UseManualTime()
                ->Iterations(1)
                ->Unit(benchmark::kMicrosecond);
        };
        add(QStringLiteral("startup"), [size](benchmark::State& s) { startup(s, size); });
        for (const Query& q : queries) {
            const QString name = QStringLiteral("search_") + QLatin1String(q.name);
            add(name, [size, q](benchmark::State& s) { search(s, size, q.text, false); });
            add(name + QStringLiteral("_category"),
                [size, q](benchmark::State& s) { search(s, size, q.text, true); });
        }
        add(QStringLiteral("categories"), [size](benchmark::State& s) { categories(s, size); });
        add(QStringLiteral("findByPlu_hit"), [size](benchmark::State& s) { findByPluHit(s, size); });
        add(QStringLiteral("findByPlu_miss"),
            [size](benchmark::State& s) { findByPluMiss(s, size); });
        const std::string applyName = QStringLiteral("apply_page/%1").arg(size).toStdString();
        benchmark::RegisterBenchmark(applyName.c_str(),
                                     [size](benchmark::State& s) { applyPage(s, size); })
            ->UseManualTime()
            ->Iterations(60)
            ->Unit(benchmark::kMicrosecond);
    }
}

}  // namespace

// One size alone: --benchmark_filter='/1000000$' (a catalog is opened only when one of its
// benchmarks runs).
int main(int argc, char** argv) {
    savdix::bench::application();
    registerAll({10000, 100000, 1000000});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
