#include "vestrel/ReleasePool.h"

#include "vestrel/ReferenceCount.h"

#include <algorithm>
#include <mutex>

namespace vestrel {

namespace {

struct PoolList {
    std::recursive_mutex lock;
    std::vector<ReleasePool*> pools;
};

// Built on first use, which is the construction of the main pool during
// static initialisation, so it outlives the main pool at exit.
PoolList& poolList() {
    static PoolList list;
    return list;
}

} // namespace

ReleasePool::ReleasePool() : owner_(std::this_thread::get_id()) {
    std::lock_guard guard(poolList().lock);
    poolList().pools.push_back(this);
}

ReleasePool::~ReleasePool() {
    drain();
    std::lock_guard guard(poolList().lock);
    auto& pools = poolList().pools;
    auto entry = std::find(pools.begin(), pools.end(), this);
    if (entry != pools.end()) {
        pools.erase(entry);
    }
}

void ReleasePool::drain() {
    // The length is read on every step: a destructor run by a drop may queue
    // further objects into this same pool, and they go in this same pass.
    for (std::size_t i = 0; i < queue_.size(); ++i) {
        ReferenceCount* object = queue_[i];
        object->raiseHeldCount();
        object->dropReference();
    }
    queue_.clear();
}

void ReleasePool::enqueueForCurrentThread(ReferenceCount* object) {
    const auto self = std::this_thread::get_id();
    std::lock_guard guard(poolList().lock);
    auto& pools = poolList().pools;
    auto current = std::find_if(pools.rbegin(), pools.rend(),
                                [self](const ReleasePool* pool) { return pool->owner_ == self; });
    if (current != pools.rend()) {
        (*current)->queue_.push_back(object);
    }
}

void lockReleasePools() {
    poolList().lock.lock();
}

void unlockReleasePools() {
    poolList().lock.unlock();
}

namespace {
ReleasePool mainPool;
} // namespace

void drainMainReleasePool() {
    mainPool.drain();
}

} // namespace vestrel
