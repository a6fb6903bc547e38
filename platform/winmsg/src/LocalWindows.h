#pragma once

#include "Inbox.h"

#include <map>
#include <memory>
#include <mutex>
#include <orvane/platform/winmsg/Types.h>

namespace orvane::platform::winmsg {

// The windows of this process, so that messages between them never leave it.
//
// Handles are (pid << 8) | n with n in 1..255: 24 bits of pid. Linux caps
// pids at 2^22 (PID_MAX_LIMIT), so every handle stays below 2^31 and is a
// positive Java int; a pid at or above 2^23 is refused (EOVERFLOW) instead
// of producing a handle that would read as negative there.
class LocalWindows {
public:
    static LocalWindows& instance();

    // The process a handle belongs to.
    static Hwnd processOf(Hwnd hwnd) { return hwnd >> 8; }

    // A free handle of this process bound to `inbox`; EOVERFLOW or EMFILE
    // (all 255 in use) when there is none.
    Result<Hwnd> reserve(std::shared_ptr<Inbox> inbox);
    void release(Hwnd hwnd);
    // The inbox of a live window of this process, or nullptr.
    std::shared_ptr<Inbox> inboxOf(Hwnd hwnd);

private:
    std::mutex mutex_;
    std::map<Hwnd, std::shared_ptr<Inbox>> windows_;
    Hwnd nextIndex_ = 1;
};

} // namespace orvane::platform::winmsg
