#pragma once

#include <thread>
#include <vector>

namespace vestrel {

class ReferenceCount;

// A per-thread pool of deferred releases. Pools nest per thread: the newest
// live pool of a thread receives that thread's autoreleased objects until it
// is destroyed. Only the owner thread drains or destroys its pool.
class ReleasePool {
public:
    ReleasePool();
    // Drains the pool, then unregisters it.
    ~ReleasePool();
    ReleasePool(const ReleasePool&) = delete;
    ReleasePool& operator=(const ReleasePool&) = delete;

    // Drops every queued reference in queue order, including references that
    // destructors queue into this pool while it drains.
    void drain();

    // Queues the object in the calling thread's current pool; with no pool on
    // this thread the object is left alone (and so stays alive).
    static void enqueueForCurrentThread(ReferenceCount* object);

private:
    std::thread::id owner_;
    std::vector<ReferenceCount*> queue_;
};

// The lock that guards the list of pools; it is re-entrant.
void lockReleasePools();
void unlockReleasePools();

// Drains the pool built for the thread that loaded this module.
void drainMainReleasePool();

} // namespace vestrel
