#pragma once

#include <atomic>
#include <cstdint>

namespace vestrel {

class ReleasePool;

// Intrusive reference count shared by every object that is handed between
// components (errors, nouns, observers). Besides the reference count it keeps
// a held count: the references that are not parked in a release pool, so
// referenceCount() - getHeldCount() is the number of pool entries naming the
// object. Both counts are atomic because nouns and errors cross threads.
class ReferenceCount {
public:
    virtual int referenceCount() const;
    virtual int getHeldCount() const;
    // Both counts +1; returns this.
    virtual ReferenceCount* addReference();
    // Both counts -1; destroys the object and returns null when the
    // reference count reaches 0, otherwise returns this.
    virtual ReferenceCount* dropReference();
    // Hands one reference to the calling thread's current release pool. On a
    // thread without a pool the reference is never dropped.
    virtual ReferenceCount* autorelease();
    virtual ~ReferenceCount();

    ReferenceCount& operator=(const ReferenceCount&) { return *this; }

protected:
    // Derived constructors state both counts: errors start at 1/1 and
    // autorelease themselves, most other objects start at 1/1 and belong to
    // their creator.
    explicit ReferenceCount(int references = 1, int held = 1);
    // A copy is a new object: it starts with its own counts, not the source's.
    ReferenceCount(const ReferenceCount&);

private:
    friend class ReleasePool;
    void raiseHeldCount();

    std::atomic<std::int32_t> references_;
    std::atomic<std::int32_t> held_;
};

} // namespace vestrel
