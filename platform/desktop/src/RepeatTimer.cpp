#include "orvane/platform/desktop/RepeatTimer.h"

#include <cstdint>
#include <sys/timerfd.h>
#include <unistd.h>

namespace orvane::platform::desktop {

RepeatTimer::RepeatTimer() : fd_(::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK)) {}

RepeatTimer::~RepeatTimer() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void RepeatTimer::repeat(int intervalMs) {
    if (fd_ < 0) {
        return;
    }
    const timespec interval{intervalMs / 1000, (intervalMs % 1000) * 1'000'000L};
    const itimerspec period{interval, interval};
    ::timerfd_settime(fd_, 0, &period, nullptr);
}

void RepeatTimer::once(int delayMs) {
    if (fd_ < 0) {
        return;
    }
    const itimerspec single{{0, 0}, {delayMs / 1000, (delayMs % 1000) * 1'000'000L}};
    ::timerfd_settime(fd_, 0, &single, nullptr);
}

bool RepeatTimer::fired() {
    std::uint64_t expirations = 0;
    return fd_ >= 0 && ::read(fd_, &expirations, sizeof(expirations)) > 0;
}

} // namespace orvane::platform::desktop
