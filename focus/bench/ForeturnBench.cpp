// How long foreturn's starters are held up: a whole runForeturn (start, idle
// window, end), and a second copy that finds the first and ends at once
// (bound: 1 s). Runs on the offscreen platform in a private runtime folder.

#include "orvane/focus/ForeturnRunner.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <orvane/platform/process/Process.h>

namespace {

namespace process = orvane::platform::process;

void RunForeturn(benchmark::State& state) {
    for (auto _ : state) {
        if (orvane::focus::runForeturn(FORETURN_PROGRAM) != process::ExitStatus{false, 0}) {
            state.SkipWithError("foreturn did not end cleanly");
        }
    }
}
BENCHMARK(RunForeturn)->Unit(benchmark::kMillisecond);

void SecondCopyEnds(benchmark::State& state) {
    process::SpawnOptions options;
    options.readinessSignal = true;
    process::Process first;
    if (process::Process::spawn(FORETURN_PROGRAM, {}, options, first) ||
        first.waitUntilIdle(std::chrono::seconds(30)) != process::IdleResult::idle) {
        state.SkipWithError("the first copy did not start");
        return;
    }
    for (auto _ : state) {
        process::Process second;
        if (process::Process::spawn(FORETURN_PROGRAM, {}, {}, second) ||
            second.wait() != process::ExitStatus{false, 0}) {
            state.SkipWithError("the second copy did not end with 0");
        }
    }
    first.terminate();
}
BENCHMARK(SecondCopyEnds)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    char folder[] = "/tmp/foreturn-bench-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        return 1;
    }
    ::setenv("ORVANE_RUNTIME_DIR", folder, 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(folder);
    return 0;
}
