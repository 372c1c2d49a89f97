#pragma once

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace savdix::bench {

// The value below which the share `q` (0..1) of `values` lies; 0 for no values.
inline double percentile(std::vector<double> values, double q) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(q * static_cast<double>(values.size())))];
}

// Reports p50_us (the median) and p99_us over every timed call, beside Google Benchmark's
// mean: a till is judged by its slow calls, not its average.
inline void reportPercentiles(benchmark::State& state, std::vector<double>& micros) {
    if (micros.empty()) {
        return;
    }
    std::sort(micros.begin(), micros.end());
    const auto at = [&](double q) {
        return micros[std::min(micros.size() - 1,
                               static_cast<std::size_t>(q * static_cast<double>(micros.size())))];
    };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
    state.counters["calls"] = static_cast<double>(micros.size());
}

// Times call(i) for iteration i with manual time (use ->UseManualTime()); the result is kept
// alive so nothing is optimised away.
template <typename Call>
void measureCalls(benchmark::State& state, Call call) {
    std::vector<double> micros;
    micros.reserve(4096);
    QElapsedTimer timer;
    std::size_t i = 0;
    for (auto _ : state) {
        timer.start();
        auto result = call(i++);
        const double elapsed = static_cast<double>(timer.nsecsElapsed()) / 1000.0;
        benchmark::DoNotOptimize(result);
        state.SetIterationTime(elapsed / 1e6);
        micros.push_back(elapsed);
    }
    reportPercentiles(state, micros);
}

}  // namespace savdix::bench
