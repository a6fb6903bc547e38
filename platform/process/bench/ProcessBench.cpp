// Cost of starting a program and collecting it: an attached start waited
// for, and a detached start (two forks, the first reaped at once), beside
// the floor of the same run: the C library's posix_spawn and waitpid, which
// start the program with no report pipe and no signal reset.

#include "orvane/platform/process/Process.h"

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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

void RawPosixSpawnAndWait(benchmark::State& state) {
    char* const argv[] = {const_cast<char*>(program), nullptr};
    for (auto _ : state) {
        pid_t pid = 0;
        int status = 0;
        if (::posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0 ||
            ::waitpid(pid, &status, 0) != pid || status != 0) {
            state.SkipWithError("posix_spawn failed");
        }
    }
}
BENCHMARK(RawPosixSpawnAndWait)->Unit(benchmark::kMicrosecond);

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
