// The main of the widget benchmarks that measure the real window: on a
// private Xvfb with openbox, as the tests on a real X session run
// (runOnPrivateDisplay).

#include "RunOnPrivateDisplay.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    return orvane::app::testing::runOnPrivateDisplay(argc, argv, [] {
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    });
}
