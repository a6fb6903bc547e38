// Throughput of the UTF-16 <-> UTF-8 conversions that every XML-RPC call,
// URL and Java string goes through. Figures are bytes of input per second.

#include "vestrel/TextEncoding.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

constexpr std::size_t kTextUnits = 64 * 1024;

// Mail-like text: mostly ASCII, or a mix of Latin, Greek, CJK and emoji.
std::u16string makeText(bool mixed) {
    const std::u16string ascii = u"Re: quarterly report for project Orvane, see attached. ";
    const std::u16string multilingual =
        u"r\u00E9sum\u00E9 \u03B1\u03B2\u03B3 \u4E2D\u6587 \U0001F600 ";
    const std::u16string& piece = mixed ? multilingual : ascii;
    std::u16string text;
    while (text.size() < kTextUnits) {
        text += piece;
    }
    return text;
}

void utf16ToUtf8(benchmark::State& state) {
    const std::u16string text = makeText(state.range(0) != 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(vestrel::toNarrow(text, vestrel::kEncodingUtf8));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size() * 2));
}

void utf8ToUtf16(benchmark::State& state) {
    const std::string bytes =
        vestrel::toNarrow(makeText(state.range(0) != 0), vestrel::kEncodingUtf8);
    for (auto _ : state) {
        benchmark::DoNotOptimize(vestrel::fromNarrow(bytes, vestrel::kEncodingUtf8));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// The floor of the same run: every byte widened to a UTF-16 unit, which is
// all a conversion of ASCII text can do and more than it must for the rest.
void floorWidenBytes(benchmark::State& state) {
    const std::string bytes =
        vestrel::toNarrow(makeText(state.range(0) != 0), vestrel::kEncodingUtf8);
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::u16string(bytes.begin(), bytes.end()));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

BENCHMARK(utf16ToUtf8)->ArgName("mixed")->Arg(0)->Arg(1);
BENCHMARK(utf8ToUtf16)->ArgName("mixed")->Arg(0)->Arg(1);
BENCHMARK(floorWidenBytes)->ArgName("mixed")->Arg(0)->Arg(1);

} // namespace

BENCHMARK_MAIN();
