#include "Tracked.h"
#include "vestrel/Ref.h"
#include "vestrel/ReleasePool.h"

#include <gtest/gtest.h>
#include <thread>

namespace vestrel {
namespace {

using testing::pooledEntries;
using testing::Tracked;

TEST(ReferenceCount, NewObjectBelongsToItsCreator) {
    std::atomic<int> deaths{0};
    auto* object = new Tracked(deaths);
    EXPECT_EQ(object->referenceCount(), 1);
    EXPECT_EQ(object->getHeldCount(), 1);
    EXPECT_EQ(object->addReference(), object);
    EXPECT_EQ(object->referenceCount(), 2);
    EXPECT_EQ(object->getHeldCount(), 2);
    EXPECT_EQ(object->dropReference(), object);
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(object->dropReference(), nullptr);
    EXPECT_EQ(deaths, 1);
}

TEST(ReleasePool, DrainDestroysAnAutoreleasedObjectUnlessSomeoneKeptIt) {
    struct Case {
        const char* name;
        bool keep;
        int deathsAfterDrain;
    };
    const Case cases[] = {{"handed to the pool only", false, 1}, {"kept by a caller", true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<int> deaths{0};
        ReleasePool pool;
        auto* object = new Tracked(deaths);
        object->autorelease();
        EXPECT_EQ(object->referenceCount(), 1);
        EXPECT_EQ(object->getHeldCount(), 0);
        EXPECT_EQ(pooledEntries(*object), 1);
        if (c.keep) {
            object->addReference();
        }
        pool.drain();
        EXPECT_EQ(deaths, c.deathsAfterDrain);
        if (c.keep) {
            EXPECT_EQ(object->referenceCount(), 1);
            EXPECT_EQ(object->getHeldCount(), 1);
            object->dropReference();
        }
    }
}

TEST(ReleasePool, ObjectsQueuedByDestructorsGoInTheSameDrain) {
    std::atomic<int> deaths{0};
    ReleasePool pool;
    (new Tracked(deaths, [&deaths] { (new Tracked(deaths))->autorelease(); }))->autorelease();
    pool.drain();
    EXPECT_EQ(deaths, 2);

    // The queue is empty afterwards: a kept object survives a second drain.
    auto* kept = new Tracked(deaths);
    pool.drain();
    EXPECT_EQ(kept->referenceCount(), 1);
    kept->dropReference();
}

TEST(ReleasePool, NewestPoolOfTheThreadTakesOverUntilDestroyed) {
    std::atomic<int> deaths{0};
    ReleasePool outer;
    auto* early = new Tracked(deaths);
    early->autorelease();
    Tracked* late = nullptr;
    {
        ReleasePool inner;
        late = new Tracked(deaths);
        late->addReference();
        late->autorelease();
        outer.drain(); // holds only the first object
        EXPECT_EQ(deaths, 1);
        EXPECT_EQ(pooledEntries(*late), 1);
    } // destroying the inner pool drains it
    EXPECT_EQ(pooledEntries(*late), 0);
    late->autorelease();
    outer.drain();
    EXPECT_EQ(deaths, 2);
}

TEST(ReleasePool, ObjectAutoreleasedTwiceStandsTwiceInTheQueue) {
    std::atomic<int> deaths{0};
    ReleasePool pool;
    auto* object = new Tracked(deaths);
    object->addReference();
    object->autorelease();
    object->autorelease();
    EXPECT_EQ(pooledEntries(*object), 2);
    EXPECT_EQ(object->getHeldCount(), 0);
    pool.drain();
    EXPECT_EQ(deaths, 1);
}

TEST(ReleasePool, DrainingAnEmptyPoolChangesNothingAndDestructionDrains) {
    std::atomic<int> deaths{0};
    auto* bystander = new Tracked(deaths);
    {
        ReleasePool pool;
        pool.drain();
        EXPECT_EQ(bystander->referenceCount(), 1);
        (new Tracked(deaths))->autorelease();
    }
    EXPECT_EQ(deaths, 1);
    bystander->dropReference();
}

TEST(ReleasePool, ThreadWithoutPoolLeavesTheObjectAlive) {
    std::atomic<int> deaths{0};
    auto* object = new Tracked(deaths);
    ReferenceCount* returned = nullptr;
    std::thread([&] { returned = object->autorelease(); }).join();
    EXPECT_EQ(returned, object);
    EXPECT_EQ(object->referenceCount(), 1);
    EXPECT_EQ(object->getHeldCount(), 0);
    drainMainReleasePool(); // not this thread's object either
    EXPECT_EQ(deaths, 0);
    object->dropReference(); // the test's own clean-up of the stranded reference
    EXPECT_EQ(deaths, 1);
}

TEST(ReleasePool, MainPoolCollectsTheLoadingThreadsObjects) {
    std::atomic<int> deaths{0};
    (new Tracked(deaths))->autorelease();
    EXPECT_EQ(deaths, 0);
    drainMainReleasePool();
    EXPECT_EQ(deaths, 1);
}

TEST(ReleasePool, LockIsReentrantForTheHoldingThread) {
    std::atomic<int> deaths{0};
    ReleasePool pool;
    lockReleasePools();
    (new Tracked(deaths))->autorelease(); // takes the lock again
    unlockReleasePools();
    pool.drain();
    EXPECT_EQ(deaths, 1);
}

TEST(Ref, HoldsExactlyOneReferenceWhateverTheCopiesAndMoves) {
    std::atomic<int> deaths{0};
    ReleasePool pool;
    auto* pooled = new Tracked(deaths);
    pooled->autorelease();
    {
        Ref<Tracked> kept = Ref<Tracked>::retain(pooled);
        pool.drain(); // the pool's reference goes, ours stays
        EXPECT_EQ(deaths, 0);
        Ref<Tracked> copy = kept;
        EXPECT_EQ(pooled->referenceCount(), 2);
        Ref<Tracked> moved = std::move(copy);
        EXPECT_FALSE(copy); // NOLINT(bugprone-use-after-move): a moved-from Ref is empty
        EXPECT_EQ(pooled->referenceCount(), 2);
        moved = kept; // both already hold the same object
        EXPECT_EQ(pooled->referenceCount(), 2);
    }
    EXPECT_EQ(deaths, 1);

    Ref<Tracked> owned = Ref<Tracked>::adopt(new Tracked(deaths));
    EXPECT_EQ(owned->referenceCount(), 1);
    owned = Ref<Tracked>();
    EXPECT_EQ(deaths, 2);

    Ref<Tracked> released = Ref<Tracked>::adopt(new Tracked(deaths));
    Tracked* raw = released.release();
    EXPECT_EQ(raw->referenceCount(), 1);
    raw->dropReference();
    EXPECT_EQ(deaths, 3);
}

} // namespace
} // namespace vestrel
