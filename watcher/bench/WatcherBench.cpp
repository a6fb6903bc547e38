// From a file rename to the server call it causes, and what the watcher
// costs while nothing happens.

#include "orvane/watcher/SHChangeNotifyHook.h"
#include "orvane/watcher/ServerBridge.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <orvane/platform/process/Process.h>
#include <orvane/standin/StandInServer.h>
#include <poll.h>
#include <thread>
#include <vestrel/testing/TempFolder.h>

namespace orvane::watcher {
namespace {

namespace fs = std::filesystem;
namespace process = platform::process;

class CallCounter : public EventHookObserver {
public:
    void onEvent(const EventHookMsg* message) override {
        if (message->code == EventHookCode::itemRenamed) {
            ++renames;
        }
    }
    std::size_t renames = 0;
};

// 1000 renames in a watched folder, each read from inotify, raised on the
// hub and sent by the bridge as a modifyNoun call to the stand-in.
void BM_RenamesToServerCalls(benchmark::State& state) {
    constexpr int kFiles = 1000;
    standin::StandInOptions options;
    options.testControl = false;
    standin::StandInServer server(options);
    vestrel::testing::TempFolder folder;
    const fs::path root = folder.path() / "home";
    fs::create_directories(root);
    for (int i = 0; i < kFiles; ++i) {
        std::ofstream(root / ("file" + std::to_string(i) + ".txt")) << "x";
    }
    EventHookManager hub;
    ServerBridgeEnvironment environment;
    environment.launch = [](std::string_view) { return true; };
    environment.ticks = tickCount;
    environment.mainProgramRunning = [] { return true; };
    environment.serverUrl = server.url();
    ServerBridge bridge(&hub, std::move(environment));
    CallCounter counter;
    hub.attach(&counter);
    SHChangeNotifyHook hook(&hub, {{root}, folder.path() / "Trash" / "files"});
    int round = 0;
    for (auto _ : state) {
        counter.renames = 0;
        const std::string from = round % 2 == 0 ? ".txt" : ".doc";
        const std::string to = round % 2 == 0 ? ".doc" : ".txt";
        for (int i = 0; i < kFiles; ++i) {
            const std::string name = "file" + std::to_string(i);
            fs::rename(root / (name + from), root / (name + to));
        }
        while (counter.renames < kFiles) {
            pollfd p{hook.fd(), POLLIN, 0};
            if (::poll(&p, 1, 5000) <= 0) {
                state.SkipWithError("renames went missing");
                break;
            }
            hook.readNotifications();
        }
        ++round;
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_RenamesToServerCalls)->Unit(benchmark::kMillisecond)->UseRealTime();

// CPU time of an idle orvhelper over one second of wall time, in percent of
// one core (the counter "cpu_percent"). It runs from a folder without a
// server home, so it never starts a server.
void BM_IdleCpu(benchmark::State& state) {
    vestrel::testing::TempFolder folder("/tmp");
    const fs::path program = folder.path() / "orvhelper";
    fs::copy_file(ORVHELPER_PROGRAM, program);
    fs::create_directories(folder.path() / "runtime");
    fs::permissions(folder.path() / "runtime", fs::perms::owner_all);
    fs::create_directories(folder.path() / "home");
    process::SpawnOptions options;
    options.environment = {{"ORVANE_RUNTIME_DIR", (folder.path() / "runtime").string()},
                           {"HOME", (folder.path() / "home").string()},
                           {"XDG_DATA_HOME", (folder.path() / "data").string()},
                           {"ORVANE_STANDIN_PORT", "1"}};
    options.readinessSignal = true;
    process::Process watcher;
    if (process::Process::spawn(program, {}, options, watcher) ||
        watcher.waitUntilIdle(std::chrono::seconds(30)) != process::IdleResult::idle) {
        state.SkipWithError("orvhelper did not start");
        return;
    }
    const auto cpuTicks = [&] {
        std::ifstream stat("/proc/" + std::to_string(watcher.id()) + "/stat");
        std::string field;
        long long ticks = 0;
        for (int i = 1; i <= 15 && stat >> field; ++i) {
            if (i == 14 || i == 15) {
                ticks += std::stoll(field);
            }
        }
        return ticks;
    };
    double percent = 0;
    for (auto _ : state) {
        const long long before = cpuTicks();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        percent = 100.0 * static_cast<double>(cpuTicks() - before) / ::sysconf(_SC_CLK_TCK);
    }
    state.counters["cpu_percent"] = percent;
    watcher.terminate();
}
BENCHMARK(BM_IdleCpu)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The shell watcher's start over a home of 60,000 files in 600 folders:
// until its hook is built and orvhelper can go on, with the first walk
// before that (argument 0) or on a thread of its own (1); and (2) until
// that thread's walk is done, when the first change is read.
void BM_StartOverALargeHome(benchmark::State& state) {
    constexpr int kFolders = 600;
    constexpr int kFilesPerFolder = 100;
    vestrel::testing::TempFolder folder;
    const fs::path root = folder.path() / "home";
    for (int f = 0; f < kFolders; ++f) {
        const fs::path sub =
            root / ("folder" + std::to_string(f / 30)) / ("sub" + std::to_string(f));
        fs::create_directories(sub);
        for (int i = 0; i < kFilesPerFolder; ++i) {
            std::ofstream(sub / ("file" + std::to_string(i) + ".txt"));
        }
    }
    EventHookManager hub;
    std::unique_ptr<SHChangeNotifyHook> hook;
    ShellWatchFolders folders{{root}, folder.path() / "Trash" / "files"};
    folders.firstWalk = state.range(0) == 0 ? platform::shell::FirstWalk::beforeOpenReturns
                                            : platform::shell::FirstWalk::inBackground;
    for (auto _ : state) {
        hook = std::make_unique<SHChangeNotifyHook>(&hub, folders);
        if (state.range(0) == 2) {
            hook->readNotifications();
        }
        benchmark::DoNotOptimize(hook->fd());
        state.PauseTiming();
        hook.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kFolders * kFilesPerFolder);
}
BENCHMARK(BM_StartOverALargeHome)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
} // namespace orvane::watcher

BENCHMARK_MAIN();
