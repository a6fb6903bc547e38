#pragma once

#include <chrono>

namespace orvane::platform {

using SteadyClock = std::chrono::steady_clock;

// now + timeout, or the farthest representable time when that would overflow
// (a wait "for ever" given as a huge time-out).
SteadyClock::time_point deadlineAfter(std::chrono::milliseconds timeout);

// The milliseconds left until deadline as poll() and epoll_wait() take
// them: rounded up, so a wait never ends just before its deadline, 0 once
// it has passed, and capped where an int would overflow.
int millisecondsUntil(SteadyClock::time_point deadline);

} // namespace orvane::platform
