#include "vestrel/LocalizedError.h"
#include "vestrel/ReleasePool.h"

#include <benchmark/benchmark.h>

namespace {

class Counted : public vestrel::ReferenceCount {};

// Queue and drain: the cost every returned error pays.
void BM_AutoreleaseAndDrain(benchmark::State& state) {
    vestrel::ReleasePool pool;
    const auto batch = state.range(0);
    for (auto _ : state) {
        for (int64_t i = 0; i < batch; ++i) {
            (new Counted)->autorelease();
        }
        pool.drain();
    }
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_AutoreleaseAndDrain)->Arg(1)->Arg(64)->Arg(4096);

// Several threads autoreleasing at once share the pool-list lock.
void BM_AutoreleaseContended(benchmark::State& state) {
    vestrel::ReleasePool pool;
    for (auto _ : state) {
        for (int i = 0; i < 64; ++i) {
            (new Counted)->autorelease();
        }
        pool.drain();
    }
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_AutoreleaseContended)->Threads(1)->Threads(4);

// The floor of the same run: the same objects made and dropped at once, no
// pool. What the threads share here is the allocator alone.
void BM_FloorNewAndDrop(benchmark::State& state) {
    for (auto _ : state) {
        for (int i = 0; i < 64; ++i) {
            benchmark::DoNotOptimize((new Counted)->dropReference());
        }
    }
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_FloorNewAndDrop)->Threads(1)->Threads(4);

// A typical failure: a wrapped error built, filled and dropped again.
void BM_ErrorWithCauseAndMessage(benchmark::State& state) {
    vestrel::ReleasePool pool;
    for (auto _ : state) {
        auto* cause = vestrel::makeNullParameterError(u"noun", u"setActiveNoun");
        auto* error = new vestrel::LocalizedError(u"com.vestrel.sample", u"errSetActiveNoun");
        error->setDefaultText(u"Could not set ^what^.");
        error->addParameter(u"what", u"the active noun");
        error->setPreviousError(cause);
        benchmark::DoNotOptimize(error->getMessageWithSolution());
        pool.drain();
    }
}
BENCHMARK(BM_ErrorWithCauseAndMessage);

} // namespace
BENCHMARK_MAIN();
