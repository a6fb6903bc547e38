#include "orvane/mailweir/CrawlClock.h"

#include <chrono>
#include <mutex>

namespace orvane {

namespace {

std::mutex gSourceLock;
std::function<std::uint32_t()> gSource;

} // namespace

std::uint32_t tickCount() {
    {
        std::lock_guard lock(gSourceLock);
        if (gSource) {
            return gSource();
        }
    }
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void setTickCountSource(std::function<std::uint32_t()> source) {
    std::lock_guard lock(gSourceLock);
    gSource = std::move(source);
}

} // namespace orvane
