// The main of the widget benchmarks: offscreen, with the repository's fixed
// screen and the program's own fonts, as the widget tests run
// (runOffscreen).

#include "RunOffscreen.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    return orvane::app::testing::runOffscreen(argc, argv, [] {
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    });
}
