#pragma once

// A timer a poll loop waits on (a timerfd): it fires every interval while
// it repeats, or once, and is read once the descriptor is readable.

namespace orvane::platform::desktop {

class RepeatTimer {
public:
    RepeatTimer();
    ~RepeatTimer();
    RepeatTimer(const RepeatTimer&) = delete;
    RepeatTimer& operator=(const RepeatTimer&) = delete;

    // Readable when the timer fired; -1 when none could be made.
    int fd() const { return fd_; }
    // Fires every intervalMs from now on; 0 stops it.
    void repeat(int intervalMs);
    // Fires once, delayMs from now.
    void once(int delayMs);
    // Takes the firings since the last call: true when there were any.
    bool fired();

private:
    int fd_ = -1;
};

} // namespace orvane::platform::desktop
