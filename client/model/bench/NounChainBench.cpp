// A noun made from a class chain of n tokens, none known but the last: the
// time must grow linearly with n (the complexity fit says so).

#include "orvane/model/NounPrototypeRegistry.h"
#include "orvane/model/Person.h"
#include "vestrel/ReleasePool.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

void createNounFromLongChain(benchmark::State& state) {
    const std::u16string chain =
        std::u16string(static_cast<std::size_t>(state.range(0)), u';') + orvane::Person::kClassName;
    vestrel::ReleasePool pool;
    for (auto _ : state) {
        orvane::BaseNoun* noun = nullptr;
        orvane::NounPrototypeRegistry::instance()->createNoun(chain, noun);
        benchmark::DoNotOptimize(noun);
        pool.drain();
    }
    state.SetComplexityN(state.range(0));
}

BENCHMARK(createNounFromLongChain)->RangeMultiplier(8)->Range(1 << 9, 1 << 18)->Complexity();

} // namespace

BENCHMARK_MAIN();
