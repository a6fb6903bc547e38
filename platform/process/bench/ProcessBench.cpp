// Cost of starting a program and collecting it: an attached start waited
// for, and a detached start (two forks, the first reaped at once).

#include "orvane/platform/process/Process.h"

#include <benchmark/benchmark.h>

using namespace orvane::platform::process;

namespace {

const char* const program = "/bin/true";

void SpawnAndWait(benchmark::State& state) {
    for (auto _ : state) {
        Process process;
        if (Process::spawn(program, {}, {}, process) || process.wait().code != 0) {
            state.SkipWithError("spawn failed");
        }
    }
}
BENCHMARK(SpawnAndWait)->Unit(benchmark::kMicrosecond);

void StartDetached(benchmark::State& state) {
    for (auto _ : state) {
        if (startDetached(program, {}, {})) {
            state.SkipWithError("start failed");
        }
    }
}
BENCHMARK(StartDetached)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
