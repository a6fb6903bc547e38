// The legend as a user waits for it in the real window: from the frame's
// setActiveNoun (the user's choice of a noun) to the last row of its legend
// painted in the frame on an X display, with the data server's own
// defaults (a stand-in with parts of 25 nouns, its signals through
// Flarepost), the frame's toolbar, menus, status line and progress bar
// updating as they do for the user. Each switch alternates between two
// nouns of 100 related nouns each (34 messages, 33 files, 33 people: four
// parts); the same switches between two nouns with no related nouns, in the
// same run, are the floor: the call, the signal, one empty part and the
// window's own work. After a warm-up, the median and the 95th percentile.

#include "DisplaySync.h"
#include "ReportSpread.h"
#include "StandInFrame.h"
#include "orvane/app/qt/DMUI_CLegendChildWnd.h"
#include "orvane/app/qt/DMUI_CMessageLegendFrame.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <orvane/app/ErrorDisplay.h>
#include <orvane/model/FileInstance.h>
#include <orvane/model/Message.h>
#include <orvane/model/Person.h>
#include <string>
#include <vector>

namespace orvane::app {
namespace {

using bench::reportSpread;
using bench::syncWithDisplay;

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;
using testing::makeNoun;
using vestrel::Ref;

constexpr int kSwitches = 50;
constexpr int kWarmUp = 30;
constexpr auto kDeadline = std::chrono::seconds(30);

// The program's window against its own stand-in, on the private display.
class RealWindow {
public:
    RealWindow() : problem_(standIn_.start()) {
        if (!problem_.empty()) {
            return;
        }
        DMUI_CMessageLegendFrame* frame = standIn_.frame();
        frame->resize(640, 480);
        frame->showLegend(kMessageLegend);
        frame->showFrame();
    }

    // What did not come up, or nothing.
    const std::string& problem() const { return problem_; }
    DMUI_CMessageLegendFrame* frame() const { return standIn_.frame(); }
    int errors() const { return static_cast<int>(standIn_.errors().size()); }

    // A noun with the given numbers of related messages, files and people.
    Ref<BaseNoun> relatedNoun(const std::string& id, int messages, int files, int people) {
        Ref<BaseNoun> noun = makeNoun<FileInstance>("file:///home/ann/" + id + ".xls", id + ".xls");
        for (int i = 0; i < messages + files + people; ++i) {
            const std::string n = id + "-" + std::to_string(i);
            Ref<BaseNoun> other;
            if (i < messages) {
                other = makeNoun<Message>("outlook:/inbox/" + n, "Budget review " + n);
                auto* message = static_cast<Message*>(other.get());
                message->setSender(u"Ann Example");
                message->setDate(vestrel::DateTime(2026, 12, 1 + i % 28, 9, 30, 0));
            } else if (i < messages + files) {
                other = makeNoun<FileInstance>("file:///home/ann/plans/" + n + ".txt", n + ".txt");
            } else {
                other = makeNoun<Person>("mailto:" + n + "@example.org", "Ann Example " + n);
            }
            if (!standIn_.relate(noun.get(), other.get())) {
                return {};
            }
        }
        return noun;
    }

private:
    testing::StandInFrame standIn_;
    std::string problem_;
};

// Counts the paints of a widget.
struct PaintCounter : QObject {
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return false;
    }
    int paints = 0;
};

// One switch: the noun made active through the frame, then the window's
// events handled until the legend's last part and its end have been taken,
// the messages pane holds its rows and every paint it asked for is on the
// display. The time, or a negative one when it did not get there.
double switchTo(DMUI_CMessageLegendFrame& frame, BaseNoun* noun, int rows) {
    LegendListCtrlModel& list = *frame.singlePane(kMessageLegend)->pane().list();
    const auto start = Clock::now();
    if (!frame.activateNoun(noun, true)) {
        return -1;
    }
    const auto arrived = [&] {
        const BaseNoun* shown = frame.flow().shownNoun();
        return shown != nullptr && shown->getURL() == noun->getURL() &&
               frame.flow().progress() == 0 && list.itemCount() == rows;
    };
    while (!arrived()) {
        if (Clock::now() - start > kDeadline) {
            return -1;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    // What is still to be painted is painted now, and reaches the display.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    syncWithDisplay();
    return Milliseconds(Clock::now() - start).count();
}

// Argument: related nouns of each of the two nouns switched between (100,
// or 0 for the floor).
void SetActiveNounToLastRowPainted(benchmark::State& state) {
    RealWindow window;
    if (!window.problem().empty()) {
        state.SkipWithError(window.problem().c_str());
        return;
    }
    DMUI_CMessageLegendFrame* frame = window.frame();
    const int related = static_cast<int>(state.range(0));
    const int messages = related == 0 ? 0 : 34;
    const int files = related == 0 ? 0 : 33;
    const int people = related == 0 ? 0 : 33;
    const std::vector<Ref<BaseNoun>> nouns{window.relatedNoun("first", messages, files, people),
                                           window.relatedNoun("second", messages, files, people)};
    if (!nouns[0] || !nouns[1]) {
        state.SkipWithError("the relations were not stored");
        return;
    }
    PaintCounter painted;
    frame->singlePane(kMessageLegend)->listWidget()->viewport()->installEventFilter(&painted);
    std::size_t next = 0;
    for (int i = 0; i < kWarmUp; ++i) {
        if (switchTo(*frame, nouns[next++ % 2].get(), messages) < 0) {
            state.SkipWithError("the legend did not arrive");
            return;
        }
    }
    painted.paints = 0;
    std::vector<double> times;
    for (auto _ : state) {
        const double took = switchTo(*frame, nouns[next++ % 2].get(), messages);
        if (took < 0) {
            state.SkipWithError("the legend did not arrive");
            return;
        }
        state.SetIterationTime(took / 1000.0);
        times.push_back(took);
    }
    reportSpread(state, times);
    state.counters["paints"] = static_cast<double>(painted.paints) /
                               static_cast<double>(std::max<std::size_t>(times.size(), 1));
    if (window.errors() != 0) {
        state.SkipWithError("the frame reported an error");
    }
}

BENCHMARK(SetActiveNounToLastRowPainted)
    ->Arg(100)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kSwitches);

} // namespace
} // namespace orvane::app
