// The legend of the server's active noun (100 related nouns, in three
// parts) fetched on a kind-1 signal: from the signal at the stand-in server,
// through Flarepost and the message layer to the frame's window, the
// seeker's server calls and the parts handed back, to the last part handled
// by the window; then the same into the three legend panes, painted
// offscreen, with the time spent in the panes and in painting. The server
// calls are timed alone in the same run.

#include "LegendTestSupport.h"
#include "LegendWindowRig.h"
#include "orvane/app/DMUI_CIconCache.h"
#include "orvane/app/LegendPaneKinds.h"
#include "orvane/app/qt/LegendPaneWidget.h"
#include "orvane/app/qt/ListImages.h"

#include <QImage>
#include <algorithm>
#include <array>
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
using Seconds = std::chrono::duration<double>;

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

// The frame as the panes see it: the legend parts are the flow's.
struct FlowFrame : testing::FakeFrame {
    const LegendData* firstData() const override { return &flow->firstData(); }
    const LegendData* moreData() const override { return &flow->moreData(); }
    LegendFlow* flow = nullptr;
};

// The shown set's three panes, filled by the flow as the frame fills them.
struct ScreenPanes : LegendView {
    ScreenPanes() {
        DMUI_CIconCache::shared().setIconSource(&images);
        for (LegendPaneWidget* pane : panes) {
            pane->resize(400, 600);
            pane->show();
        }
    }
    ~ScreenPanes() override { DMUI_CIconCache::shared().setIconSource(nullptr); }

    void clearPanes() override {
        for (LegendPaneWidget* pane : panes) {
            pane->pane().clearPane();
        }
    }
    vestrel::BaseError* showLegendDataInPanes() override {
        return timed([](DMUI_CLegendChildWnd& pane) { return pane.displayLegendData(); });
    }
    vestrel::BaseError* showMoreLegendDataInPanes() override {
        return timed([](DMUI_CLegendChildWnd& pane) { return pane.displayMoreLegendData(); });
    }
    void showNounInCombo(BaseNoun*, bool) override {}
    void startProgress(int) override {}
    void setProgressPos(int) override {}
    void hideProgress() override {}
    void report(vestrel::BaseError*) override { ++errors; }
    void pause(std::chrono::milliseconds) override {}

    void paint() {
        const auto start = Clock::now();
        for (LegendPaneWidget* pane : panes) {
            pane->render(&canvas);
        }
        painting += Clock::now() - start;
    }

    vestrel::BaseError* timed(vestrel::BaseError* (*show)(DMUI_CLegendChildWnd&)) {
        const auto start = Clock::now();
        vestrel::BaseError* error = nullptr;
        for (LegendPaneWidget* pane : panes) {
            if ((error = show(pane->pane())) != nullptr) {
                break;
            }
        }
        showing += Clock::now() - start;
        return error;
    }

    FlowFrame frame;
    ListImages images;
    LegendPaneWidget messages{std::make_unique<DMUI_CMessageChildWnd>(&frame), std::nullopt,
                              images};
    LegendPaneWidget files{std::make_unique<DMUI_CFileChildWnd>(&frame), std::nullopt, images};
    LegendPaneWidget people{std::make_unique<DMUI_CPeopleChildWnd>(&frame), std::nullopt, images};
    std::array<LegendPaneWidget*, 3> panes{&messages, &files, &people};
    QImage canvas{400, 600, QImage::Format_RGB32};
    Clock::duration showing{};
    Clock::duration painting{};
    int errors = 0;
};

std::unique_ptr<testing::LegendWindowRig> makeRig(bool shippedPause,
                                                  LegendView* shownBy = nullptr) {
    std::function<void(std::chrono::milliseconds)> noPause;
    if (!shippedPause) {
        noPause = [](std::chrono::milliseconds) {};
    }
    auto rig = std::make_unique<testing::LegendWindowRig>(ORVANE_FLAREPOST_FOLDER, kPartSize,
                                                          std::move(noPause), shownBy);
    if (rig->failure().empty() && !rig->activate(u"file:///bench", u"bench", 34, 33, 33)) {
        return nullptr;
    }
    return rig->failure().empty() ? std::move(rig) : nullptr;
}

// Times fetches from the signal at the server to the last part handled by
// the window, and then `finish` when given; the progress runs out between
// them.
void timeFetches(benchmark::State& state, testing::LegendWindowRig* rig,
                 const std::function<void()>& finish = nullptr) {
    if (rig == nullptr) {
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
        if (finish) {
            finish();
        }
        state.SetIterationTime(Seconds(Clock::now() - start).count());
        rig->runUntil([&] { return !rig->flow().busy() && rig->flow().progress() == 0; }, 30s);
        rig->view.events.clear();
        rig->view.positions.clear();
        rig->view.pauses.clear();
    }
}

// Argument 1: the seekers pause 100 ms after each part, as shipped;
// 0: without the pause, the cost of the flow itself.
void SignalToLastPart(benchmark::State& state) {
    std::unique_ptr<testing::LegendWindowRig> rig = makeRig(state.range(0) != 0);
    timeFetches(state, rig.get());
}

// The same into the three panes, painted once the last part is shown; the
// counters are the time in the panes (adding the nouns, sorting, laying
// out) and in painting, per fetch.
void SignalToPanesPainted(benchmark::State& state) {
    ScreenPanes screen;
    std::unique_ptr<testing::LegendWindowRig> rig = makeRig(state.range(0) != 0, &screen);
    if (rig) {
        screen.frame.flow = &rig->flow();
    }
    timeFetches(state, rig.get(), [&screen] { screen.paint(); });
    if (screen.errors != 0) {
        state.SkipWithError("a pane reported an error");
    }
    const double fetches =
        static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["panes_ms"] = Seconds(screen.showing).count() * 1000 / fetches;
    state.counters["paint_ms"] = Seconds(screen.painting).count() * 1000 / fetches;
}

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
        state.SetIterationTime(Seconds(Clock::now() - start).count());
    }
}

void repeated(benchmark::internal::Benchmark* benchmark) {
    benchmark->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(30)
        ->ComputeStatistics("p95", percentile95)
        ->ReportAggregatesOnly(true);
}

BENCHMARK(SignalToLastPart)->Arg(1)->Arg(0)->Apply(repeated);
BENCHMARK(SignalToPanesPainted)->Arg(1)->Arg(0)->Apply(repeated);
BENCHMARK(ServerCallsAlone)->Apply(repeated);

} // namespace
} // namespace orvane::app
