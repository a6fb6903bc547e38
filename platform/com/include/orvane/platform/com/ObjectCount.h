#pragma once

#include <atomic>
#include <cstdint>
#include <orvane/platform/com/ModuleCount.h>

namespace orvane::platform::com {

// The reference count of one object, which holds the module while it lives.
class ObjectCount {
public:
    explicit ObjectCount(ModuleCount& module) : module_(module) { module_.lock(); }
    ~ObjectCount() { module_.unlock(); }
    ObjectCount(const ObjectCount&) = delete;
    ObjectCount& operator=(const ObjectCount&) = delete;

    std::uint32_t add() { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
    // The count left; the owner deletes itself at 0.
    std::uint32_t drop() { return refs_.fetch_sub(1, std::memory_order_acq_rel) - 1; }
    // drop(), deleting the owner (which holds this count) when none is left.
    template <class Owner> std::uint32_t release(Owner* owner) {
        const std::uint32_t left = drop();
        if (left == 0) {
            delete owner;
        }
        return left;
    }

private:
    ModuleCount& module_;
    std::atomic<std::uint32_t> refs_{0};
};

} // namespace orvane::platform::com
