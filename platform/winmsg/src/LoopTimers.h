#pragma once

#include "orvane/platform/runtime/UniqueFd.h"

#include <cstdint>
#include <map>
#include <optional>
#include <orvane/platform/winmsg/Types.h>

namespace orvane::platform::winmsg {

// The timers of one loop: a timerfd each in the loop's epoll set, tagged
// with kTag and a serial, and WM_TIMER handed out for every one that fired.
class LoopTimers {
public:
    static constexpr std::uint64_t kTag = std::uint64_t{1} << 63;

    explicit LoopTimers(int epoll) : epoll_(epoll) {}

    // Starts (or restarts) the timer `id` of the window.
    Status set(Hwnd hwnd, std::uint64_t id, unsigned intervalMs);
    void kill(Hwnd hwnd, std::uint64_t id);
    void killAllOf(Hwnd hwnd);
    // The timer with this serial fired; its WM_TIMER is due.
    void fired(std::uint64_t serial);
    // The WM_TIMER of one due timer, which is then no longer due.
    std::optional<Message> takeDue();

private:
    struct Entry {
        Hwnd hwnd = 0;
        std::uint64_t id = 0;
        UniqueFd fd;
        bool due = false;
    };

    int epoll_;
    std::map<std::uint64_t, Entry> timers_; // by serial
    std::uint64_t nextSerial_ = 1;
};

} // namespace orvane::platform::winmsg
