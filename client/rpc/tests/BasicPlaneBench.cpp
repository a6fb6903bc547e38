#include "BasicPlane.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

// A response of many short string values, the common shape of legend data.
std::string responseOf(std::size_t bytes, bool withAstral) {
    const std::string value = withAstral
                                  ? "<value><string>caf\xC3\xA9 \xF0\x9F\x98\x80</string></value>"
                                  : "<value><string>caf\xC3\xA9 &amp; co</string></value>";
    std::string xml = "<?xml version=\"1.0\"?><methodResponse><params><param><value><array><data>";
    while (xml.size() < bytes)
        xml += value;
    return xml + "</data></array></value></param></params></methodResponse>";
}

void BM_CarryAboveBasicPlane(benchmark::State& state) {
    const std::string xml = responseOf(static_cast<std::size_t>(state.range(0)), state.range(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(orvane::carryAboveBasicPlane(xml));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * xml.size()));
}
BENCHMARK(BM_CarryAboveBasicPlane)->Args({1 << 20, 0})->Args({1 << 20, 1})->Args({16 << 20, 0});

} // namespace
