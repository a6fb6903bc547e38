#include "ReplySlot.h"

namespace orvane::platform::winmsg {

void ReplySlot::complete(LResult result) {
    {
        std::lock_guard lock(mutex_);
        completed_ = true;
        result_ = result;
    }
    done_.notify_all();
}

bool ReplySlot::waitUntil(std::chrono::steady_clock::time_point deadline, LResult& result) {
    std::unique_lock lock(mutex_);
    if (!done_.wait_until(lock, deadline, [this] { return completed_; })) {
        return false;
    }
    result = result_;
    return true;
}

} // namespace orvane::platform::winmsg
