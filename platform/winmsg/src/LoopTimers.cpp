#include "LoopTimers.h"

#include <cerrno>
#include <sys/epoll.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace orvane::platform::winmsg {

Status LoopTimers::set(Hwnd hwnd, std::uint64_t id, unsigned intervalMs) {
    kill(hwnd, id);
    Entry timer;
    timer.hwnd = hwnd;
    timer.id = id;
    timer.fd.reset(::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC));
    if (!timer.fd) {
        return {errno};
    }
    itimerspec spec{};
    spec.it_interval.tv_sec = intervalMs / 1000;
    spec.it_interval.tv_nsec = static_cast<long>(intervalMs % 1000) * 1'000'000;
    spec.it_value = spec.it_interval;
    if (::timerfd_settime(timer.fd.get(), 0, &spec, nullptr) != 0) {
        return {errno};
    }
    const std::uint64_t serial = nextSerial_++;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = serial | kTag;
    if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, timer.fd.get(), &event) != 0) {
        return {errno};
    }
    timers_.emplace(serial, std::move(timer));
    return {};
}

void LoopTimers::kill(Hwnd hwnd, std::uint64_t id) {
    std::erase_if(timers_, [&](const auto& entry) {
        return entry.second.hwnd == hwnd && entry.second.id == id;
    });
}

void LoopTimers::killAllOf(Hwnd hwnd) {
    std::erase_if(timers_, [hwnd](const auto& entry) { return entry.second.hwnd == hwnd; });
}

void LoopTimers::fired(std::uint64_t serial) {
    const auto it = timers_.find(serial);
    if (it == timers_.end()) {
        return;
    }
    std::uint64_t expirations = 0;
    if (::read(it->second.fd.get(), &expirations, sizeof(expirations)) > 0) {
        it->second.due = true;
    }
}

std::optional<Message> LoopTimers::takeDue() {
    for (auto& [serial, timer] : timers_) {
        if (!timer.due) {
            continue;
        }
        timer.due = false;
        return Message{timer.hwnd, WM_TIMER, timer.id, 0};
    }
    return std::nullopt;
}

} // namespace orvane::platform::winmsg
