#pragma once

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstddef>
#include <vector>

namespace orvane::app::bench {

// Median and 95th percentile (nearest rank) of a run's times in
// milliseconds, as counters: a mean would hide the slow tail a user feels.
inline void reportSpread(benchmark::State& state, std::vector<double> milliseconds) {
    if (milliseconds.empty()) {
        return;
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    const auto rank = [&](double share) {
        const auto index =
            static_cast<std::size_t>(std::ceil(share * static_cast<double>(milliseconds.size())));
        return milliseconds[std::clamp<std::size_t>(index, 1, milliseconds.size()) - 1];
    };
    state.counters["median_ms"] = rank(0.5);
    state.counters["p95_ms"] = rank(0.95);
}

} // namespace orvane::app::bench
