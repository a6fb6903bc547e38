#include "orvane/platform/runtime/Deadline.h"

#include <algorithm>
#include <cstdint>

namespace orvane::platform {

SteadyClock::time_point deadlineAfter(std::chrono::milliseconds timeout) {
    const auto now = SteadyClock::now();
    if (timeout.count() <= 0) {
        return now;
    }
    if (timeout > std::chrono::duration_cast<std::chrono::milliseconds>(
                      SteadyClock::time_point::max() - now)) {
        return SteadyClock::time_point::max();
    }
    return now + timeout;
}

int millisecondsUntil(SteadyClock::time_point deadline) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    return static_cast<int>(std::clamp<std::int64_t>(left, 0, 1 << 30));
}

} // namespace orvane::platform
