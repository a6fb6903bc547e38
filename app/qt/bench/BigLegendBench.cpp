// A big legend in the real window: the mailbox owner's address, related to
// most messages of a gathered store, shown in the program's frame on an X
// display against a data server on that store (the folder named by
// ORVANE_BENCH_STANDIN_DATA; app/qt/bench/big_legend_bench.py generates and
// gathers it). After one showing of the owner's legend, each round, from a
// legend of nothing:
//  - the owner's legend: its first rows painted on the display and the
//    whole legend settled (every part taken, the progress run out),
//    beside the first rows of a sender's small legend and every part of the
//    owner's legend fetched and read by a proxy with no window (its wall
//    time, its thread's processor time and the process's while it ran);
//  - the process's resident memory while the owner's legend shows, its
//    peak, and after a switch to the small legend (once it has given the
//    heap's free pages back), beside the same window showing a legend of
//    nothing before.

#include "DisplaySync.h"
#include "StandInFrame.h"
#include "orvane/app/HeapTrim.h"
#include "orvane/app/qt/DMUI_CLegendChildWnd.h"
#include "orvane/app/qt/DMUI_CMessageLegendFrame.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <orvane/model/FileInstance.h>
#include <orvane/model/LegendDataProcessor.h>
#include <orvane/model/Person.h>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vestrel/ReleasePool.h>

namespace orvane::app {
namespace {

using bench::syncWithDisplay;
using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;
using testing::makeNoun;
using vestrel::Ref;

constexpr auto kDeadline = std::chrono::minutes(10);
// The niceness of the window's legend fetches.
constexpr int kSeekerNice = 5;

// The heap's free pages go back once the legend shown after a big one has
// run out its progress; the memory after a switch is read then.
void awaitHeapTrim() {
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (HeapTrim::owed() && Clock::now() < deadline) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void paintNow() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    syncWithDisplay();
}

// A field of /proc/self/status in MiB ("VmRSS", "VmHWM").
double statusMiB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::strtod(line.c_str() + field.size() + 1, nullptr) / 1024.0;
        }
    }
    return 0.0;
}

// The processor time of the calling thread: the fetch's own cost, which
// a loaded machine stretches less than its wall time.
double threadCpuMs() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The processor time of the whole process: a fetch's own cost together
// with the calls it makes ahead on threads of their own.
double processCpuMs() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The peak (VmHWM) starts again from the present size.
void restartPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Takes every part and does nothing with it.
class NullProcessor : public LegendDataProcessor {};

class Round {
public:
    explicit Round(DMUI_CMessageLegendFrame& frame)
        : frame_(frame), list_(*frame.singlePane(kMessageLegend)->pane().list()) {}

    // Makes the noun active through the frame; the time to its first rows
    // on the display (or to the legend, when it has none) and to its
    // settled legend, or negative times when it did not get there.
    std::pair<double, double> show(BaseNoun* noun) {
        const auto start = Clock::now();
        double first = -1;
        if (!frame_.activateNoun(noun, true)) {
            return {-1, -1};
        }
        const auto shown = [&] {
            const BaseNoun* legend = frame_.flow().shownNoun();
            return legend != nullptr && legend->getURL() == noun->getURL();
        };
        while (true) {
            if (first < 0 && shown() && (list_.rowCount() > 0 || frame_.flow().progress() == 0)) {
                paintNow();
                first = Milliseconds(Clock::now() - start).count();
            }
            if (first >= 0 && frame_.flow().progress() == 0 && !frame_.flow().busy()) {
                break;
            }
            if (Clock::now() - start > kDeadline) {
                return {-1, -1};
            }
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        paintNow();
        return {first, Milliseconds(Clock::now() - start).count()};
    }

    int rows() const { return list_.rowCount(); }

private:
    DMUI_CMessageLegendFrame& frame_;
    LegendListCtrlModel& list_;
};

void OwnerLegend(benchmark::State& state) {
    const char* data = std::getenv("ORVANE_BENCH_STANDIN_DATA");
    if (data == nullptr) {
        state.SkipWithError("ORVANE_BENCH_STANDIN_DATA names no gathered store "
                            "(run app/qt/bench/big_legend_bench.py)");
        return;
    }
    testing::StandInFrame standIn([data](standin::StandInOptions& options) {
        options.dataFolder = data;
        options.launcherRuntime = true;
    });
    if (const std::string problem = standIn.start(); !problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    DMUI_CMessageLegendFrame& frame = *standIn.frame();
    frame.resize(640, 480);
    frame.showLegend(kMessageLegend);
    frame.showFrame();
    const Ref<BaseNoun> nothing =
        makeNoun<FileInstance>("file:///bench/nothing.txt", "nothing.txt");
    const Ref<BaseNoun> owner = makeNoun<Person>("smtp:owner@large.example", "owner@large.example");
    // A sender of a few messages.
    const Ref<BaseNoun> sender = makeNoun<Person>("smtp:person7@large.example", "Person 7");
    auto fetcher = Ref<VovavAroziRPCProxy>::adopt(new VovavAroziRPCProxy);
    if (fetcher->attachToInterface(standIn.serverUrl().c_str()) != nullptr) {
        state.SkipWithError("no second connection to the server");
        return;
    }
    Round round(frame);
    // Once before: the server's caches and compiled code are then as warm
    // for the window's fetch as for the floor's, which comes after it.
    if (round.show(owner.get()).second < 0) {
        state.SkipWithError("the owner's legend did not arrive");
        return;
    }
    for (auto _ : state) {
        if (round.show(nothing.get()).second < 0) {
            state.SkipWithError("the empty legend did not arrive");
            return;
        }
        awaitHeapTrim();
        const double idle = statusMiB("VmRSS");
        restartPeak();
        const auto [first, settled] = round.show(owner.get());
        if (settled < 0) {
            state.SkipWithError("the owner's legend did not settle");
            return;
        }
        const double shown = statusMiB("VmRSS");

        const double peak = statusMiB("VmHWM");
        const int rows = round.rows();
        // The server's active noun is the owner's still: the same parts
        // without a window, on a thread as far below the window thread as
        // the window's fetch runs.
        bool fetched = false;
        double fetchOnly = 0;
        double fetchOnlyCpu = 0;
        const double processStart = processCpuMs();
        std::thread([&] {
            ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kSeekerNice);
            vestrel::ReleasePool pool;
            NullProcessor processor;
            const auto fetchStart = Clock::now();
            const double cpuStart = threadCpuMs();
            fetched = fetcher->getFullLegendData(&processor) == nullptr;
            fetchOnlyCpu = threadCpuMs() - cpuStart;
            fetchOnly = Milliseconds(Clock::now() - fetchStart).count();
        }).join();
        const double fetchOnlyProcessCpu = processCpuMs() - processStart;
        const auto [smallFirst, smallSettled] = round.show(sender.get());
        if (!fetched || smallSettled < 0) {
            state.SkipWithError("the small legend did not arrive");
            return;
        }
        state.SetIterationTime(settled / 1000.0);
        state.counters["rows"] = rows;
        state.counters["first_rows_ms"] = first;
        state.counters["floor_small_first_rows_ms"] = smallFirst;
        state.counters["settled_ms"] = settled;
        state.counters["floor_fetch_only_ms"] = fetchOnly;
        state.counters["floor_fetch_only_cpu_ms"] = fetchOnlyCpu;
        state.counters["floor_fetch_only_process_cpu_ms"] = fetchOnlyProcessCpu;
        state.counters["rss_shown_MiB"] = shown;
        state.counters["rss_peak_MiB"] = peak;
        awaitHeapTrim();
        state.counters["rss_after_switch_MiB"] = statusMiB("VmRSS");
        state.counters["floor_rss_idle_MiB"] = idle;
    }
    if (!standIn.errors().empty()) {
        state.SkipWithError("the frame reported an error");
    }
}

BENCHMARK(OwnerLegend)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
} // namespace orvane::app
