#pragma once

#include "vestrel/ReferenceCount.h"

#include <atomic>
#include <functional>

namespace vestrel::testing {

// A counted object that tells its test when it dies, and can run a hook from
// its destructor (to autorelease something else while a pool drains).
class Tracked : public ReferenceCount {
public:
    explicit Tracked(std::atomic<int>& deaths, std::function<void()> onDestroy = {})
        : deaths_(deaths), onDestroy_(std::move(onDestroy)) {}
    ~Tracked() override {
        if (onDestroy_) {
            onDestroy_();
        }
        deaths_.fetch_add(1);
    }

private:
    std::atomic<int>& deaths_;
    std::function<void()> onDestroy_;
};

// References parked in pools: the design's invariant on the two counts.
inline int pooledEntries(const ReferenceCount& object) {
    return object.referenceCount() - object.getHeldCount();
}

} // namespace vestrel::testing
