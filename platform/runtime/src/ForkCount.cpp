#include "orvane/platform/runtime/ForkCount.h"

#include <atomic>
#include <pthread.h>

namespace orvane::platform {
namespace {

std::atomic<unsigned> forks{0};

} // namespace

unsigned forksSoFar() {
    static const bool counting = [] {
        ::pthread_atfork(nullptr, nullptr, [] { forks.fetch_add(1, std::memory_order_relaxed); });
        return true;
    }();
    (void)counting;
    return forks.load(std::memory_order_relaxed);
}

} // namespace orvane::platform
