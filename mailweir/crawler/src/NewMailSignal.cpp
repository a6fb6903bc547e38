#include "orvane/mailweir/NewMailSignal.h"

namespace orvane {

NewMailSignal& NewMailSignal::instance() {
    // Never destroyed: a server ended by a signal exits while the sync
    // thread still waits on it, and destroying a condition variable that
    // has a waiter blocks the exit until the wait times out.
    static auto* const signal = new NewMailSignal;
    return *signal;
}

void NewMailSignal::raise() {
    {
        std::lock_guard lock(mutex_);
        pending_ = true;
    }
    raised_.notify_all();
}

bool NewMailSignal::wait(std::chrono::milliseconds longest) {
    std::unique_lock lock(mutex_);
    if (!raised_.wait_for(lock, longest, [this] { return pending_; })) {
        return false;
    }
    pending_ = false;
    return true;
}

} // namespace orvane
