// The legend of the server's active noun (100 related nouns, in three
// parts) fetched on a kind-1 signal: from the signal at the stand-in server,
// through Flarepost and the message layer to the frame's window, the
// seeker's server calls and the parts handed back, into the three legend
// panes, painted offscreen. Each benchmark keeps one server and window for
// all its fetches, as the program does, and reports, after a warm-up, the
// median and the 95th percentile of a fetch with the time of its steps;
// the server calls and the conversion of their answers are timed apart in
// the same run.

#include "LegendTestSupport.h"
#include "LegendWindowRig.h"
#include "ReportSpread.h"
#include "orvane/app/DMUI_CIconCache.h"
#include "orvane/app/FileChildWndModel.h"
#include "orvane/app/LegendSignalCatcher.h"
#include "orvane/app/MessageChildWndModel.h"
#include "orvane/app/PeopleChildWndModel.h"
#include "orvane/app/qt/DMUI_CLegendChildWnd.h"
#include "orvane/app/qt/ListImages.h"

#include <QImage>
#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <ctime>
#include <functional>
#include <optional>
#include <orvane/app/LegendView.h>
#include <orvane/model/LegendDataProcessor.h>
#include <orvane/model/XmlRpcValue.h>
#include <string>
#include <thread>
#include <vector>
#include <vestrel/TextEncoding.h>

namespace orvane::app {
namespace {

using bench::reportSpread;

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

// 34 messages, 33 files and 33 people in parts of 12: three parts.
constexpr int kPartSize = 12;
constexpr int kParts = 3;
constexpr int kFetches = 50;
// Server calls before the measured ones, as a long-running server has
// served them: the stand-in starts a new worker thread for each of its
// first 256 requests and compiles its code as it runs; the warm-up also
// handles the signal of the noun's activation.
constexpr int kWarmUpCalls = 300;
constexpr int kWarmUpFetches = kWarmUpCalls / kParts;

// A step's time per fetch, as a counter.
void reportStep(benchmark::State& state, const char* name, Clock::duration total, int fetches) {
    state.counters[name] = Milliseconds(total).count() / std::max(fetches, 1);
}

// A run's measured time, or none when it failed.
using Run = std::function<std::optional<Clock::duration>()>;

// The run's own time from its start to its end.
Run timedRun(std::function<bool()> run) {
    return [run = std::move(run)]() -> std::optional<Clock::duration> {
        const auto start = Clock::now();
        if (!run()) {
            return std::nullopt;
        }
        return Clock::now() - start;
    };
}

// Runs `run` warmUp times, then `reset` and once per benchmark iteration;
// the measured runs' times in milliseconds. A failed run skips the
// benchmark with `failure`.
std::vector<double> measure(benchmark::State& state, int warmUp, const Run& run,
                            const std::function<void()>& reset, const char* failure) {
    for (int i = 0; i < warmUp; ++i) {
        if (!run()) {
            state.SkipWithError(failure);
            return {};
        }
    }
    reset();
    std::vector<double> times;
    for (auto _ : state) {
        const std::optional<Clock::duration> took = run();
        if (!took) {
            state.SkipWithError(failure);
            return {};
        }
        state.SetIterationTime(std::chrono::duration<double>(*took).count());
        times.push_back(Milliseconds(*took).count());
    }
    return times;
}

// The frame as the panes see it: the legend parts are the flow's.
struct FlowFrame : testing::FakeFrame {
    const LegendData* firstData() const override { return &flow->firstData(); }
    const LegendData* moreData() const override { return &flow->moreData(); }
    LegendItemList takeReadyItems(int legend) override { return flow->takeReadyItems(legend); }
    LegendFlow* flow = nullptr;
};

// The shown set's three panes, filled by the flow as the frame fills them.
struct ScreenPanes : LegendView {
    ScreenPanes() {
        DMUI_CIconCache::shared().setIconSource(&images);
        for (DMUI_CLegendChildWnd* pane : panes) {
            pane->resize(400, 600);
            pane->show();
        }
    }
    ~ScreenPanes() override { DMUI_CIconCache::shared().setIconSource(nullptr); }

    void clearPanes() override {
        for (DMUI_CLegendChildWnd* pane : panes) {
            pane->pane().clearPane();
        }
    }
    vestrel::BaseError* showLegendDataInPanes() override {
        return timed([](LegendChildWndModel& pane) { return pane.displayLegendData(); });
    }
    vestrel::BaseError* showMoreLegendDataInPanes() override {
        return timed([](LegendChildWndModel& pane) { return pane.displayMoreLegendData(); });
    }
    void showNounInCombo(BaseNoun*, bool) override {}
    void startProgress(int) override {}
    void setProgressPos(int) override {}
    void hideProgress() override {}
    void report(vestrel::BaseError*) override { ++errors; }
    void afterDelay(std::chrono::milliseconds, std::function<void()> step) override { step(); }

    void paint() {
        const auto start = Clock::now();
        for (DMUI_CLegendChildWnd* pane : panes) {
            pane->render(&canvas);
        }
        painting += Clock::now() - start;
    }

    vestrel::BaseError* timed(vestrel::BaseError* (*show)(LegendChildWndModel&)) {
        const auto start = Clock::now();
        vestrel::BaseError* error = nullptr;
        for (DMUI_CLegendChildWnd* pane : panes) {
            if ((error = show(pane->pane())) != nullptr) {
                break;
            }
        }
        showing += Clock::now() - start;
        return error;
    }

    FlowFrame frame;
    ListImages images;
    DMUI_CLegendChildWnd messages{std::make_unique<MessageChildWndModel>(&frame), std::nullopt,
                                  images};
    DMUI_CLegendChildWnd files{std::make_unique<FileChildWndModel>(&frame), std::nullopt, images};
    DMUI_CLegendChildWnd people{std::make_unique<PeopleChildWndModel>(&frame), std::nullopt,
                                images};
    std::array<DMUI_CLegendChildWnd*, 3> panes{&messages, &files, &people};
    QImage canvas{400, 600, QImage::Format_RGB32};
    Clock::duration showing{};
    Clock::duration painting{};
    int errors = 0;
};

std::unique_ptr<testing::LegendWindowRig> makeRig(std::function<void()> seekerHold,
                                                  LegendView* shownBy) {
    auto rig = std::make_unique<testing::LegendWindowRig>(ORVANE_FLAREPOST_FOLDER, kPartSize,
                                                          std::move(seekerHold), shownBy);
    if (rig->failure().empty() && !rig->activate(u"file:///bench", u"bench", 34, 33, 33)) {
        return nullptr;
    }
    return rig->failure().empty() ? std::move(rig) : nullptr;
}

// Argument 0: the program's flow, whose seeker waits for the window to
// take each part; 1: the seeker sleeping a fixed 100 ms after each part
// instead, as it did before, for comparison. Each fetch runs from the
// signal at the server to the last part shown in the panes and the panes
// painted; the counters give the median and 95th percentile of a fetch and
// per fetch the signal's way to the window, the panes' adding, sorting and
// laying out of the nouns, and the painting.
void SignalToPanesPainted(benchmark::State& state) {
    ScreenPanes screen;
    std::function<void()> fixedPause;
    if (state.range(0) != 0) {
        fixedPause = [] { std::this_thread::sleep_for(100ms); };
    }
    std::unique_ptr<testing::LegendWindowRig> rig = makeRig(std::move(fixedPause), &screen);
    if (!rig) {
        state.SkipWithError("the stand-in or the window did not come up");
        return;
    }
    screen.frame.flow = &rig->flow();
    int parts = 0;
    Clock::time_point signalled;
    Clock::duration signalWay{};
    rig->afterMessage = [&](std::uint32_t message) {
        if (message == kLegendDataMessage || message == kLegendProgressMessage) {
            ++parts;
        } else if (message == LegendSignalCatcher::kServerSignalMessage) {
            signalWay += Clock::now() - signalled;
        }
    };
    // One fetch: true once the panes are painted and the progress has run
    // out.
    const auto fetch = [&]() -> std::optional<Clock::duration> {
        parts = 0;
        const auto start = signalled = Clock::now();
        if (!rig->emitSignal(1) || !rig->runUntil([&] { return parts == kParts; }, 30s)) {
            return std::nullopt;
        }
        screen.paint();
        const Clock::duration took = Clock::now() - start;
        rig->runUntil([&] { return !rig->flow().busy() && rig->flow().progress() == 0; }, 30s);
        return took;
    };
    const std::vector<double> fetches = measure(
        state, kWarmUpFetches, fetch, [&] { screen.showing = screen.painting = signalWay = {}; },
        "the legend did not arrive");
    if (screen.errors != 0) {
        state.SkipWithError("a pane reported an error");
    }
    const int count = static_cast<int>(fetches.size());
    reportSpread(state, fetches);
    reportStep(state, "signal_ms", signalWay, count);
    reportStep(state, "panes_ms", screen.showing, count);
    reportStep(state, "paint_ms", screen.painting, count);
}

Clock::duration threadCpuTime() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// The same legend's three server calls and the conversion of their answers
// into legend parts, as the proxy makes them for a seeker, timed apart. The
// counters give per fetch the calls (request out, the server's work, the
// answer in and parsed into values), the processor time of this process in
// them, and the conversion of the values into nouns.
void ServerCallsAndConversion(benchmark::State& state) {
    std::unique_ptr<testing::LegendWindowRig> rig = makeRig(nullptr, nullptr);
    if (!rig) {
        state.SkipWithError("the stand-in did not come up");
        return;
    }
    VovavAroziRPCProxy& proxy = rig->control();
    Clock::duration calling{};
    Clock::duration callingCpu{};
    Clock::duration converting{};
    // One fetch, part by part; false when a call or a conversion failed.
    const auto fetch = [&] {
        std::u16string request;
        for (int part = 0; part == 0 || !request.empty(); ++part) {
            XmlRpcValue param;
            if (part != 0) {
                const std::string text = vestrel::toNarrow(request, vestrel::kEncodingUtf8);
                XmlRpcEnv env;
                param =
                    XmlRpcValue::adopt(xmlrpc_string_new_lp(env.get(), text.size(), text.data()));
            }
            const auto callStart = Clock::now();
            const auto cpuStart = threadCpuTime();
            XmlRpcValue answer;
            vestrel::BaseError* error =
                part == 0
                    ? proxy.callMethod("VovavAroziRPCInterface.getFullLegendData", nullptr, answer)
                    : proxy.callMethod("VovavAroziRPCInterface.getMoreLegendData", param.get(),
                                       answer);
            callingCpu += threadCpuTime() - cpuStart;
            const auto convertStart = Clock::now();
            calling += convertStart - callStart;
            LegendData data;
            if (error != nullptr ||
                VovavAroziRPCProxy::readLegendData(data, answer.get()) != nullptr) {
                return false;
            }
            converting += Clock::now() - convertStart;
            request = data.continuation;
        }
        return true;
    };
    const std::vector<double> fetches = measure(
        state, kWarmUpFetches, timedRun(fetch), [&] { calling = callingCpu = converting = {}; },
        "the fetch failed");
    const int count = static_cast<int>(fetches.size());
    reportSpread(state, fetches);
    reportStep(state, "calls_ms", calling, count);
    reportStep(state, "calls_cpu_ms", callingCpu, count);
    reportStep(state, "conversion_ms", converting, count);
}

// The floor of a server call: the server's echo of nothing, on the same
// kept connection. A legend call's time above it is the server building
// and writing the part and this process reading it.
void EmptyServerCall(benchmark::State& state) {
    std::unique_ptr<testing::LegendWindowRig> rig = makeRig(nullptr, nullptr);
    if (!rig) {
        state.SkipWithError("the stand-in did not come up");
        return;
    }
    const auto call = [&rig] {
        XmlRpcValue answer;
        return rig->control().callMethod("Echo.echo", nullptr, answer) == nullptr;
    };
    const std::vector<double> calls = measure(
        state, kWarmUpCalls, timedRun(call), [] {}, "the call failed");
    reportSpread(state, calls);
}

void fetches(benchmark::internal::Benchmark* benchmark) {
    benchmark->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kFetches);
}

BENCHMARK(SignalToPanesPainted)->Arg(0)->Arg(1)->Apply(fetches);
BENCHMARK(ServerCallsAndConversion)->Apply(fetches);
BENCHMARK(EmptyServerCall)->Apply(fetches);

} // namespace
} // namespace orvane::app
