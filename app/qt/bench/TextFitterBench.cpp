// A subject of 1 KiB, 64 KiB and 1 MiB fitted into a 300-pixel cell in the
// lists' font, beside Qt's own elision of the same text.

#include "orvane/app/TextFitter.h"
#include "orvane/app/qt/DMUI_CLegendListCtrl.h"
#include "orvane/app/qt/QtTextMeasurer.h"

#include <QFontMetrics>
#include <benchmark/benchmark.h>
#include <string>

namespace orvane::app {
namespace {

constexpr int kCellWidth = 300;

std::u16string subjectOf(std::size_t length) {
    std::u16string subject;
    while (subject.size() < length) {
        subject += u"Quarterly budget review, second round ";
    }
    subject.resize(length);
    return subject;
}

void BM_FitSubject(benchmark::State& state) {
    const std::u16string subject = subjectOf(static_cast<std::size_t>(state.range(0)));
    const QtTextMeasurer measurer(DMUI_CLegendListCtrl::listFont());
    const TextFitter fitter(measurer, 14, 16);
    for (auto _ : state) {
        std::u16string text = subject;
        fitter.fitWithEllipsis(text, kCellWidth);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_FitSubject)->Arg(1 << 10)->Arg(1 << 16)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

void BM_PeerQtElidedText(benchmark::State& state) {
    const QString subject = toQString(subjectOf(static_cast<std::size_t>(state.range(0))));
    const QFontMetrics metrics(DMUI_CLegendListCtrl::listFont());
    for (auto _ : state) {
        benchmark::DoNotOptimize(metrics.elidedText(subject, Qt::ElideRight, kCellWidth - 4));
    }
}
BENCHMARK(BM_PeerQtElidedText)
    ->Arg(1 << 10)
    ->Arg(1 << 16)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace orvane::app
