// Filling a legend pane with 1000 related nouns (sorting, measuring the
// columns, laying out the header) and repainting it, offscreen.

#include "LegendTestSupport.h"
#include "orvane/app/DMUI_CIconCache.h"
#include "orvane/app/FileChildWndModel.h"
#include "orvane/app/MessageChildWndModel.h"
#include "orvane/app/qt/DMUI_CLegendChildWnd.h"
#include "vestrel/ReleasePool.h"

#include <QImage>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace orvane::app {
namespace {

constexpr int kNouns = 1000;

std::u16string numbered(std::u16string_view stem, int i) {
    std::u16string text(stem);
    for (char c : std::to_string((i * 7919) % 10007)) {
        text += static_cast<char16_t>(c);
    }
    return text;
}

std::vector<vestrel::Ref<BaseNoun>> relatedFiles() {
    std::vector<vestrel::Ref<BaseNoun>> nouns;
    for (int i = 0; i < kNouns; ++i) {
        nouns.push_back(testing::makeFile(numbered(u"report ", i) + u".txt", i * 1000,
                                          {2020, 1 + i % 12, 1 + i % 28, i % 24, 0, 0},
                                          i % 3 == 0 ? u"Attached;Sent" : u"Derived"));
    }
    return nouns;
}

std::vector<vestrel::Ref<BaseNoun>> relatedMessages() {
    std::vector<vestrel::Ref<BaseNoun>> nouns;
    for (int i = 0; i < kNouns; ++i) {
        nouns.push_back(testing::makeMessage(
            numbered(u"Re: budget ", i), numbered(u"sender ", i),
            {2021, 1 + i % 12, 1 + i % 28, i % 24, 0, 0},
            u"The numbers for the next quarter are attached; please look at the second "
            u"sheet before Friday, when the committee meets to decide.\nThanks",
            600));
    }
    return nouns;
}

// A pane of one kind, 500 x 700, its frame holding the related nouns as the
// first part of a legend.
template <class Pane> struct ShownPane {
    ShownPane(std::vector<vestrel::Ref<BaseNoun>> related, int legend) : nouns(std::move(related)) {
        DMUI_CIconCache::shared().setIconSource(&images);
        testing::fill(frame.first.lists[legend], nouns, 0.8f);
        widget.resize(500, 700);
        widget.show();
    }
    ~ShownPane() { DMUI_CIconCache::shared().setIconSource(nullptr); }

    vestrel::ReleasePool pool;
    ListImages images;
    testing::FakeFrame frame;
    std::vector<vestrel::Ref<BaseNoun>> nouns;
    DMUI_CLegendChildWnd widget{std::make_unique<Pane>(&frame), std::nullopt, images};
    QImage canvas{500, 700, QImage::Format_RGB32};
};

template <class Pane>
void fillAndPaint(benchmark::State& state, std::vector<vestrel::Ref<BaseNoun>> (*make)(),
                  int legend) {
    ShownPane<Pane> shown(make(), legend);
    for (auto _ : state) {
        benchmark::DoNotOptimize(shown.widget.pane().displayLegendData());
        shown.widget.render(&shown.canvas);
        shown.pool.drain();
    }
    state.SetItemsProcessed(state.iterations() * kNouns);
}

void BM_FillAndPaintFilePane(benchmark::State& state) {
    fillAndPaint<FileChildWndModel>(state, relatedFiles, kFileLegend);
}
BENCHMARK(BM_FillAndPaintFilePane)->Unit(benchmark::kMillisecond);

void BM_FillAndPaintMessagePane(benchmark::State& state) {
    fillAndPaint<MessageChildWndModel>(state, relatedMessages, kMessageLegend);
}
BENCHMARK(BM_FillAndPaintMessagePane)->Unit(benchmark::kMillisecond);

// Repainting a pane that already shows 1000 files, as scrolling does.
void BM_RepaintFilePane(benchmark::State& state) {
    ShownPane<FileChildWndModel> shown(relatedFiles(), kFileLegend);
    shown.widget.pane().displayLegendData();
    int top = 0;
    for (auto _ : state) {
        shown.widget.pane().list()->setTopRow(top);
        top = (top + 37) % kNouns;
        shown.widget.render(&shown.canvas);
    }
}
BENCHMARK(BM_RepaintFilePane)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace orvane::app
