#include "LocalWindows.h"

#include <cerrno>
#include <unistd.h>

namespace orvane::platform::winmsg {

namespace {

constexpr Hwnd kPidLimit = Hwnd{1} << 23;
constexpr Hwnd kIndexCount = 255;

} // namespace

LocalWindows& LocalWindows::instance() {
    static LocalWindows windows;
    return windows;
}

Result<Hwnd> LocalWindows::reserve(std::shared_ptr<Inbox> inbox) {
    const auto pid = static_cast<Hwnd>(::getpid());
    if (pid >= kPidLimit) {
        return {EOVERFLOW, 0};
    }
    std::lock_guard lock(mutex_);
    for (Hwnd tried = 0; tried < kIndexCount; ++tried) {
        const Hwnd index = nextIndex_;
        nextIndex_ = nextIndex_ % kIndexCount + 1;
        const Hwnd hwnd = (pid << 8) | index;
        if (windows_.emplace(hwnd, inbox).second) {
            return {0, hwnd};
        }
    }
    return {EMFILE, 0};
}

void LocalWindows::release(Hwnd hwnd) {
    std::lock_guard lock(mutex_);
    windows_.erase(hwnd);
}

std::shared_ptr<Inbox> LocalWindows::inboxOf(Hwnd hwnd) {
    if (processOf(hwnd) != static_cast<Hwnd>(::getpid())) {
        return nullptr;
    }
    std::lock_guard lock(mutex_);
    const auto it = windows_.find(hwnd);
    return it == windows_.end() ? nullptr : it->second;
}

} // namespace orvane::platform::winmsg
