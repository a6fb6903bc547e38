#include "orvane/model/Message.h"
#include "orvane/model/NounPrototypeRegistry.h"
#include "vestrel/ReleasePool.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace orvane {
namespace {

constexpr int kThreads = 4;
constexpr int kRounds = 200;

// Many threads make their first noun at the same time: the registry is
// built exactly once and every clone is whole.
TEST(NounThreads, RegistryServesManyThreadsFromTheFirstCall) {
    std::atomic<int> wrong{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            vestrel::ReleasePool pool;
            while (!go.load()) {
                std::this_thread::yield();
            }
            for (int i = 0; i < kRounds; ++i) {
                BaseNoun* noun = nullptr;
                NounPrototypeRegistry::instance()->createNoun(Message::kClassName, noun);
                if (noun == nullptr || !noun->isMessage() || noun->getPropertyCount() != 1) {
                    ++wrong;
                }
                pool.drain();
            }
        });
    }
    go = true;
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong, 0);
}

// A noun handed from thread to thread keeps its counts: the last holder,
// whichever thread it is, destroys it.
TEST(NounThreads, ReferencesAcrossThreads) {
    vestrel::ReleasePool pool;
    auto* shared = new Message();
    shared->setSubject(u"shared");
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        shared->addReference();
        threads.emplace_back([shared] {
            vestrel::ReleasePool threadPool;
            for (int i = 0; i < kRounds; ++i) {
                shared->addReference();
                BaseNoun* copy = shared->clone();
                (void)copy;
                shared->dropReference();
            }
            shared->dropReference();
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(shared->referenceCount(), 1);
    EXPECT_EQ(shared->getSubject(), u"shared");
    shared->dropReference();
}

} // namespace
} // namespace orvane
