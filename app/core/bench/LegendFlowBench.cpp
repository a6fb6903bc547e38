// The legend of the server's active noun (100 related nouns, in three
// parts) fetched on a kind-1 signal: from the signal at the stand-in server,
// through Flarepost and the message layer to the frame's window, the
// seeker's server calls and the parts handed back, to the last part handled
// by the window. For the share outside the server calls the same fetch is
// timed alone in the same run.

#include "LegendWindowRig.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <functional>
#include <orvane/LegendDataProcessor.h>
#include <vector>

namespace orvane::app {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// 34 messages, 33 files and 33 people in parts of 12: three parts.
constexpr int kPartSize = 12;
constexpr int kParts = 3;

double percentile95(const std::vector<double>& values) {
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    const auto rank =
        static_cast<std::size_t>(std::ceil(0.95 * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

std::unique_ptr<testing::LegendWindowRig> makeRig(bool shippedPause) {
    std::function<void(std::chrono::milliseconds)> noPause;
    if (!shippedPause) {
        noPause = [](std::chrono::milliseconds) {};
    }
    auto rig = std::make_unique<testing::LegendWindowRig>(ORVANE_FLAREPOST_FOLDER, kPartSize,
                                                          std::move(noPause));
    if (rig->failure().empty() && !rig->activate(u"file:///bench", u"bench", 34, 33, 33)) {
        return nullptr;
    }
    return rig->failure().empty() ? std::move(rig) : nullptr;
}

// Argument 1: the seekers pause 100 ms after each part, as shipped;
// 0: without the pause, the cost of the flow itself.
void SignalToLastPart(benchmark::State& state) {
    std::unique_ptr<testing::LegendWindowRig> rig = makeRig(state.range(0) != 0);
    if (!rig) {
        state.SkipWithError("the stand-in or the window did not come up");
        return;
    }
    int parts = 0;
    rig->afterMessage = [&parts](std::uint32_t message) {
        if (message == kLegendDataMessage || message == kLegendProgressMessage) {
            ++parts;
        }
    };
    for (auto _ : state) {
        parts = 0;
        const auto start = Clock::now();
        if (!rig->emitSignal(1) || !rig->runUntil([&] { return parts == kParts; }, 30s)) {
            state.SkipWithError("the legend did not arrive");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        // The progress runs out before the next signal.
        rig->runUntil([&] { return !rig->flow().busy() && rig->flow().progress() == 0; }, 30s);
        rig->view.events.clear();
        rig->view.positions.clear();
        rig->view.pauses.clear();
    }
}
BENCHMARK(SignalToLastPart)
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(30)
    ->ComputeStatistics("p95", percentile95)
    ->ReportAggregatesOnly(true);

// The same legend fetched by the proxy alone, every part accepted at once.
void ServerCallsAlone(benchmark::State& state) {
    std::unique_ptr<testing::LegendWindowRig> rig = makeRig(false);
    if (!rig) {
        state.SkipWithError("the stand-in did not come up");
        return;
    }
    LegendDataProcessor accepting;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (rig->connection().proxy()->getFullLegendData(&accepting) != nullptr) {
            state.SkipWithError("the fetch failed");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}
BENCHMARK(ServerCallsAlone)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(30)
    ->ComputeStatistics("p95", percentile95)
    ->ReportAggregatesOnly(true);

} // namespace
} // namespace orvane::app

BENCHMARK_MAIN();
