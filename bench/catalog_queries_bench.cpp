// The catalog reads of the cashier screen on generated catalogs of 10 k, 100 k and 1 M
// products, each call timed through the database worker and back on this thread, as a screen
// awaits it. Figures guarded:
//   - scan to cart: findByBarcode (target: median under 0.2 ms at 1 M) and findByPlu for scale
//     labels;
//   - keystroke search: query with a 3-letter and a 6-letter text, with and without a
//     category — the baseline that a dedicated search engine has to beat;
//   - category sidebar: categories.
// Every benchmark reports p50_us (median) and p99_us over its calls. The catalogs are written
// once into <program folder>/catalog_cache and reused by later runs.
#include "bench_app.h"
#include "core/catalog/product_repository.h"
#include "support/cached_catalog.h"
#include "support/catalog_generator.h"
#include "support/run_task.h"

#include <benchmark/benchmark.h>

#include "support/latency.h"

#include <QElapsedTimer>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace {

using savdix::AppDatabase;
using savdix::ProductRepository;
using savdix::bench::CatalogGenerator;
using savdix::bench::runTask;

constexpr std::uint64_t catalogSeed = savdix::bench::cachedCatalogSeed;

struct Catalog {
    std::shared_ptr<AppDatabase> db;
    std::unique_ptr<ProductRepository> repo;
};

// One database per size for the whole run.
Catalog& catalog(std::size_t size) {
    static std::map<std::size_t, Catalog> open;
    auto found = open.find(size);
    if (found != open.end()) {
        return found->second;
    }
    savdix::bench::application();
    auto db = savdix::bench::openCachedCatalog(size);
    Catalog entry{db, std::make_unique<ProductRepository>(db, std::make_shared<savdix::SystemClock>())};
    return open.emplace(size, std::move(entry)).first->second;
}

template <typename Call>
void measure(benchmark::State& state, Call call) {
    savdix::bench::measureCalls(state, call);
}

// Barcodes and PLUs of active products spread over the whole catalog, so lookups do not keep
// hitting one cached page.
std::vector<QString> sampleBarcodes(std::size_t size) {
    const CatalogGenerator generator(catalogSeed);
    std::vector<QString> codes;
    for (std::size_t i = 0; codes.size() < 512 && i < size; i += std::max<std::size_t>(1, size / 1024)) {
        const auto p = generator.product(i);
        if (p.barcode && generator.isActive(i)) {
            codes.push_back(*p.barcode);
        }
    }
    return codes;
}

using savdix::bench::samplePlus;

void findByBarcode(benchmark::State& state, std::size_t size) {
    auto& repo = *catalog(size).repo;
    const auto codes = sampleBarcodes(size);
    measure(state, [&](std::size_t i) {
        auto found = runTask(repo.findByBarcode(codes[i % codes.size()]));
        if (!found) {
            state.SkipWithError("a generated barcode was not found");
        }
        return found;
    });
}

void findByPlu(benchmark::State& state, std::size_t size) {
    auto& repo = *catalog(size).repo;
    const auto plus = samplePlus(size);
    measure(state, [&](std::size_t i) {
        auto found = runTask(repo.findByPlu(plus[i % plus.size()]));
        if (!found) {
            state.SkipWithError("a generated PLU was not found");
        }
        return found;
    });
}

void query(benchmark::State& state, std::size_t size, const char* text,
           std::optional<QString> category) {
    auto& repo = *catalog(size).repo;
    const QString search = QString::fromUtf8(text);
    measure(state, [&](std::size_t) {
        return runTask(repo.query(category, QStringLiteral("all"), search));
    });
}

void categories(benchmark::State& state, std::size_t size) {
    auto& repo = *catalog(size).repo;
    measure(state, [&](std::size_t) { return runTask(repo.categories()); });
}

// Full scans cost about as much as the catalog is large: fewer calls on larger catalogs keep
// the whole run within a few minutes.
int scanCalls(std::size_t size) {
    return size >= 1000000 ? 15 : size >= 100000 ? 60 : 300;
}

void registerAll() {
    const std::optional<QString> dairy = QStringLiteral("cat-01");
    const std::optional<QString> hygiene = QStringLiteral("cat-09");
    for (const std::size_t size : {std::size_t{10000}, std::size_t{100000}, std::size_t{1000000}}) {
        const std::string n = "/" + std::to_string(size);
        const int scans = scanCalls(size);
        const auto add = [&](const std::string& name, auto fn, int calls) {
            benchmark::RegisterBenchmark((name + n).c_str(), fn)
                ->UseManualTime()
                ->Iterations(calls)
                ->Unit(benchmark::kMicrosecond);
        };
        add("findByBarcode", [size](benchmark::State& s) { findByBarcode(s, size); }, 3000);
        add("findByPlu", [size](benchmark::State& s) { findByPlu(s, size); }, scans);
        add("query3", [size](benchmark::State& s) { query(s, size, "sut", std::nullopt); }, scans);
        add("query3_category", [size, dairy](benchmark::State& s) { query(s, size, "sut", dairy); },
            scans);
        add("query6", [size](benchmark::State& s) { query(s, size, "shampu", std::nullopt); },
            scans);
        add("query6_category",
            [size, hygiene](benchmark::State& s) { query(s, size, "shampu", hygiene); }, scans);
        add("categories", [size](benchmark::State& s) { categories(s, size); }, scans);
    }
}

}  // namespace

int main(int argc, char** argv) {
    savdix::bench::application();
    registerAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
