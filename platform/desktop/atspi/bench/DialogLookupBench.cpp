// The time a dialog's lookup takes on the session's accessibility bus, as
// the watcher makes it when a dialog comes to the front: straight to the
// program of the dialog's process, its widgets searched, then read once.
// The desktop is the caller's: scripts/watcher-bus-bench.sh lays one out
// with eight programs on the bus, one of them showing its save dialog, and
// names that dialog's process and title in ORVANE_BENCH_DIALOG_PROCESS and
// ORVANE_BENCH_DIALOG_TITLE.

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdlib>
#include <orvane/platform/desktop/atspi/AtspiBus.h>
#include <string>

namespace {

using orvane::platform::desktop::AtspiBus;

struct Dialog {
    std::uint32_t process = 0;
    std::u16string title;
};

Dialog dialogOfEnvironment() {
    Dialog dialog;
    const char* process = std::getenv("ORVANE_BENCH_DIALOG_PROCESS");
    const char* title = std::getenv("ORVANE_BENCH_DIALOG_TITLE");
    if (process != nullptr) {
        dialog.process = static_cast<std::uint32_t>(std::strtoul(process, nullptr, 10));
    }
    // The titles looked for are ASCII ("Save As").
    for (const char* at = title; at != nullptr && *at != '\0'; ++at) {
        dialog.title.push_back(static_cast<char16_t>(static_cast<unsigned char>(*at)));
    }
    return dialog;
}

bool lookUp(AtspiBus& bus, const Dialog& dialog, benchmark::State& state) {
    auto found = bus.findDialog(dialog.process, dialog.title);
    if (!found || !found->read()) {
        state.SkipWithError("the dialog is not found on the accessibility bus");
        return false;
    }
    return true;
}

// A lookup of a reader that has looked before: the processes of the
// programs on the bus are known.
void BM_DialogLookup(benchmark::State& state) {
    const auto dialog = dialogOfEnvironment();
    auto bus = AtspiBus::connect();
    if (!bus || dialog.process == 0 || !lookUp(*bus, dialog, state)) {
        state.SkipWithError("no accessibility bus, or no dialog named");
        return;
    }
    for (auto _ : state) {
        if (!lookUp(*bus, dialog, state)) {
            break;
        }
    }
}
BENCHMARK(BM_DialogLookup)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first lookup of a reader just connected: it learns the process of
// every program on the bus.
void BM_FirstDialogLookup(benchmark::State& state) {
    const auto dialog = dialogOfEnvironment();
    for (auto _ : state) {
        state.PauseTiming();
        auto bus = AtspiBus::connect();
        state.ResumeTiming();
        if (!bus || dialog.process == 0 || !lookUp(*bus, dialog, state)) {
            break;
        }
    }
}
BENCHMARK(BM_FirstDialogLookup)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
