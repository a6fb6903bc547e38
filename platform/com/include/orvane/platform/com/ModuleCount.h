#pragma once

#include <atomic>
#include <orvane/platform/com/HResult.h>

namespace orvane::platform::com {

// The live objects and server locks of one library: it may be unloaded only
// when none is left.
class ModuleCount {
public:
    void lock() { count_.fetch_add(1, std::memory_order_relaxed); }
    void unlock() { count_.fetch_sub(1, std::memory_order_acq_rel); }
    bool canUnload() const { return count_.load(std::memory_order_acquire) == 0; }
    // What the library's DllCanUnloadNow answers.
    HResult canUnloadNow() const { return canUnload() ? kOk : kFalse; }

private:
    std::atomic<long> count_{0};
};

} // namespace orvane::platform::com
