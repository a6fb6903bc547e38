// Work done side by side, each piece's result taken on the calling thread in
// order as soon as that piece has ended.

#include "orvane/platform/mapi/SideBySide.h"

#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>
#include <vector>

namespace orvane::platform::mapi {
namespace {

constexpr std::size_t kPieces = 64;

TEST(SideBySideTest, EachPieceIsTakenInOrderOnceItsWorkHasEnded) {
    for (unsigned helpers : {0u, 3u}) {
        std::vector<std::atomic<int>> worked(kPieces);
        std::vector<std::size_t> taken;
        const std::thread::id caller = std::this_thread::get_id();
        runSideBySideInOrder(
            kPieces, helpers, [&](std::size_t i) { ++worked[i]; },
            [&](std::size_t i) {
                EXPECT_EQ(std::this_thread::get_id(), caller);
                EXPECT_EQ(worked[i].load(), 1) << i;
                taken.push_back(i);
                return true;
            });
        std::vector<std::size_t> expected(kPieces);
        for (std::size_t i = 0; i < kPieces; ++i) {
            expected[i] = i;
            EXPECT_EQ(worked[i].load(), 1) << helpers << " helpers, piece " << i;
        }
        EXPECT_EQ(taken, expected) << helpers << " helpers";
    }
}

TEST(SideBySideTest, AStopOrAFailureEndsTheTakingThere) {
    struct Case {
        const char* what;
        bool throws;
    };
    for (const Case& c : {Case{"stop", false}, Case{"failure", true}}) {
        for (unsigned helpers : {0u, 3u}) {
            constexpr std::size_t kLast = 20;
            std::vector<std::atomic<int>> worked(kPieces);
            std::vector<std::size_t> taken;
            auto run = [&] {
                runSideBySideInOrder(
                    kPieces, helpers,
                    [&](std::size_t i) {
                        ++worked[i];
                        if (c.throws && i == kLast + 1) {
                            throw std::runtime_error("piece failed");
                        }
                    },
                    [&](std::size_t i) {
                        taken.push_back(i);
                        return c.throws || i < kLast;
                    });
            };
            if (c.throws) {
                EXPECT_THROW(run(), std::runtime_error) << helpers;
            } else {
                run();
            }
            EXPECT_EQ(taken.size(), kLast + 1) << c.what << ", " << helpers << " helpers";
            EXPECT_EQ(taken.back(), kLast);
            // Every piece begun has ended by the return, and none is done twice;
            // without helpers nothing past the end was begun.
            std::vector<int> after(kPieces);
            for (std::size_t i = 0; i < kPieces; ++i) {
                after[i] = worked[i].load();
                EXPECT_LE(after[i], 1) << i;
                if (helpers == 0 && i > kLast + (c.throws ? 1 : 0)) {
                    EXPECT_EQ(after[i], 0) << c.what << ", piece " << i;
                }
            }
        }
    }
}

} // namespace
} // namespace orvane::platform::mapi
