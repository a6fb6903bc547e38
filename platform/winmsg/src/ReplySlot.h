#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <orvane/platform/winmsg/Types.h>

namespace orvane::platform::winmsg {

// Where a sender in this process waits for the result of a sent message.
class ReplySlot {
public:
    void complete(LResult result);
    // False when the deadline passed first.
    bool waitUntil(std::chrono::steady_clock::time_point deadline, LResult& result);

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool completed_ = false;
    LResult result_ = 0;
};

} // namespace orvane::platform::winmsg
