#include "vestrel/ReferenceCount.h"

#include "vestrel/ReleasePool.h"

namespace vestrel {

ReferenceCount::ReferenceCount(int references, int held) : references_(references), held_(held) {}

ReferenceCount::ReferenceCount(const ReferenceCount&) : references_(1), held_(1) {}

ReferenceCount::~ReferenceCount() = default;

int ReferenceCount::referenceCount() const {
    return references_.load(std::memory_order_acquire);
}

int ReferenceCount::getHeldCount() const {
    return held_.load(std::memory_order_acquire);
}

ReferenceCount* ReferenceCount::addReference() {
    held_.fetch_add(1, std::memory_order_relaxed);
    references_.fetch_add(1, std::memory_order_relaxed);
    return this;
}

ReferenceCount* ReferenceCount::dropReference() {
    held_.fetch_sub(1, std::memory_order_relaxed);
    if (references_.fetch_sub(1, std::memory_order_acq_rel) != 1) {
        return this;
    }
    delete this;
    return nullptr;
}

ReferenceCount* ReferenceCount::autorelease() {
    held_.fetch_sub(1, std::memory_order_relaxed);
    ReleasePool::enqueueForCurrentThread(this);
    return this;
}

void ReferenceCount::raiseHeldCount() {
    held_.fetch_add(1, std::memory_order_relaxed);
}

} // namespace vestrel
