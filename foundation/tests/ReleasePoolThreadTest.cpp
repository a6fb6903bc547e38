#include "Tracked.h"
#include "vestrel/ReleasePool.h"

#include <barrier>
#include <gtest/gtest.h>
#include <optional>
#include <thread>
#include <vector>

namespace vestrel {
namespace {

using testing::pooledEntries;
using testing::Tracked;

TEST(ReleasePoolThreads, PoolsOfTwoThreadsNeverReceiveEachOthersObjects) {
    // Both registration orders: the pool registered last must not capture
    // the other thread's objects.
    for (bool mainFirst : {true, false}) {
        SCOPED_TRACE(mainFirst ? "main thread's pool first" : "worker's pool first");
        std::atomic<int> deaths{0};
        std::barrier sync(2);
        auto* fromWorker = new Tracked(deaths);
        fromWorker->addReference();
        auto* fromMain = new Tracked(deaths);
        fromMain->addReference();

        // Step 1: the first pool is registered; step 2: the second one;
        // step 3: both objects queued; step 4: both pools drained.
        std::thread worker([&, mainFirst] {
            if (mainFirst) {
                sync.arrive_and_wait();
            }
            ReleasePool pool;
            if (!mainFirst) {
                sync.arrive_and_wait();
            }
            sync.arrive_and_wait();
            fromWorker->autorelease();
            sync.arrive_and_wait();
            pool.drain();
            sync.arrive_and_wait();
        });
        std::optional<ReleasePool> mainPool;
        if (mainFirst) {
            mainPool.emplace();
        }
        sync.arrive_and_wait();
        if (!mainFirst) {
            mainPool.emplace();
        }
        sync.arrive_and_wait();
        fromMain->autorelease();
        sync.arrive_and_wait();
        mainPool->drain();
        sync.arrive_and_wait();
        worker.join();

        // Each drain took exactly its own thread's entry.
        EXPECT_EQ(pooledEntries(*fromWorker), 0);
        EXPECT_EQ(pooledEntries(*fromMain), 0);
        EXPECT_EQ(fromWorker->referenceCount(), 1);
        EXPECT_EQ(fromMain->referenceCount(), 1);
        fromWorker->dropReference();
        fromMain->dropReference();
        EXPECT_EQ(deaths, 2);
    }
}

TEST(ReleasePoolThreads, CountsStayExactWhenTwoThreadsShareAnObject) {
    constexpr int rounds = 20000;
    std::atomic<int> deaths{0};
    auto* shared = new Tracked(deaths);
    auto work = [shared] {
        ReleasePool pool;
        for (int i = 0; i < rounds; ++i) {
            shared->addReference();
            if (i % 2 == 0) {
                shared->dropReference();
            } else {
                shared->autorelease();
            }
            if (i % 64 == 0) {
                pool.drain();
            }
        }
    };
    std::thread a(work);
    std::thread b(work);
    a.join();
    b.join();
    EXPECT_EQ(shared->referenceCount(), 1);
    EXPECT_EQ(shared->getHeldCount(), 1);
    EXPECT_EQ(deaths, 0);
    shared->dropReference();
    EXPECT_EQ(deaths, 1);
}

TEST(ReleasePoolThreads, ObjectHandedToAnotherThreadIsReleasedThere) {
    std::atomic<int> deaths{0};
    std::vector<Tracked*> made;
    for (int i = 0; i < 100; ++i) {
        made.push_back(new Tracked(deaths));
    }
    std::thread consumer([&made] {
        ReleasePool pool;
        for (auto* object : made) {
            object->autorelease();
        }
    });
    consumer.join();
    EXPECT_EQ(deaths, 100);
}

} // namespace
} // namespace vestrel
