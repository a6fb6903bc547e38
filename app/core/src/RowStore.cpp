#include "orvane/app/RowStore.h"

#include <cstdint>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <unordered_map>

namespace orvane::app {

namespace {

thread_local bool making = false;

constexpr std::size_t kAlign = 8;
// A block larger than this comes from the heap: rows are a few hundred bytes.
constexpr std::size_t kLargest = RowStore::kSlab / 8;

class Slabs {
public:
    static Slabs& instance() {
        // Never destroyed: rows may outlive any order of static destruction.
        static auto* const slabs = new Slabs();
        return *slabs;
    }

    void* allocate(std::size_t size) {
        size = (size + kAlign - 1) & ~(kAlign - 1);
        const std::lock_guard lock(mutex_);
        if (current_ == 0 || used_ + size > RowStore::kSlab) {
            if (!startSlab()) {
                return nullptr;
            }
        }
        void* block = reinterpret_cast<void*>(current_ + used_);
        used_ += size;
        ++live_[current_];
        return block;
    }

    // False when the block is not the store's.
    bool deallocate(void* block) {
        const auto slab = reinterpret_cast<std::uintptr_t>(block) & ~(RowStore::kSlab - 1);
        const std::lock_guard lock(mutex_);
        const auto found = live_.find(slab);
        if (found == live_.end()) {
            return false;
        }
        if (--found->second == 0 && slab != current_) {
            live_.erase(found);
            ::munmap(reinterpret_cast<void*>(slab), RowStore::kSlab);
        }
        return true;
    }

    std::size_t heldBytes() {
        const std::lock_guard lock(mutex_);
        return live_.size() * RowStore::kSlab;
    }

private:
    // A new slab aligned to its size, so that a block's slab is its address
    // rounded down; the current one goes once its blocks are all freed.
    bool startSlab() {
        void* mapped = ::mmap(nullptr, 2 * RowStore::kSlab, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) {
            return false;
        }
        const auto start = reinterpret_cast<std::uintptr_t>(mapped);
        const std::uintptr_t slab = (start + RowStore::kSlab - 1) & ~(RowStore::kSlab - 1);
        if (slab > start) {
            ::munmap(mapped, slab - start);
        }
        if (const std::uintptr_t end = start + 2 * RowStore::kSlab; end > slab + RowStore::kSlab) {
            ::munmap(reinterpret_cast<void*>(slab + RowStore::kSlab), end - slab - RowStore::kSlab);
        }
        if (const auto old = live_.find(current_); old != live_.end() && old->second == 0) {
            live_.erase(old);
            ::munmap(reinterpret_cast<void*>(current_), RowStore::kSlab);
        }
        current_ = slab;
        used_ = 0;
        live_.emplace(slab, 0);
        return true;
    }

    std::mutex mutex_;
    std::uintptr_t current_ = 0;
    std::size_t used_ = 0;
    // Each slab's blocks not freed yet.
    std::unordered_map<std::uintptr_t, std::size_t> live_;
};

} // namespace

RowStore::Making::Making() : outer_(making) {
    making = true;
}

RowStore::Making::~Making() {
    making = outer_;
}

void* RowStore::allocate(std::size_t size) {
    if (making && size <= kLargest) {
        if (void* block = Slabs::instance().allocate(size)) {
            return block;
        }
    }
    return ::operator new(size);
}

void RowStore::deallocate(void* block) noexcept {
    if (block != nullptr && !Slabs::instance().deallocate(block)) {
        ::operator delete(block);
    }
}

std::size_t RowStore::heldBytes() {
    return Slabs::instance().heldBytes();
}

} // namespace orvane::app
