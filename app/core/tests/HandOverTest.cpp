#include "orvane/app/HandOver.h"

#include "orvane/app/SingleInstanceLock.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vestrel/testing/TempFolder.h>

namespace orvane::app {
namespace {

std::vector<std::byte> bytes(std::initializer_list<int> values) {
    std::vector<std::byte> out;
    for (int v : values) {
        out.push_back(static_cast<std::byte>(v));
    }
    return out;
}

TEST(HandOverTest, EncodesUtf16LeWithItsNul) {
    EXPECT_EQ(encodeHandOver(u"a\u00e9"), bytes({'a', 0, 0xE9, 0, 0, 0}));
    EXPECT_EQ(encodeHandOver(u""), bytes({0, 0}));
}

TEST(HandOverTest, DecodesOnlyWithinTheLengthAndUpToTheNul) {
    struct Case {
        const char* what;
        std::vector<std::byte> block;
        long long length;
        std::optional<std::u16string> path;
    };
    const Case cases[] = {
        {"whole", bytes({'a', 0, 'b', 0, 0, 0}), 6, u"ab"},
        {"ends at the first NUL", bytes({'a', 0, 0, 0, 'b', 0, 0, 0}), 8, u"a"},
        {"length without the NUL", bytes({'a', 0, 'b', 0, 0, 0}), 4, std::nullopt},
        {"no NUL at all", bytes({'a', 0, 'b', 0}), 4, std::nullopt},
        {"length beyond the block", bytes({'a', 0, 'b', 0}), 2048, std::nullopt},
        {"odd length cuts a unit", bytes({'a', 0, 0, 0}), 3, std::nullopt},
        {"zero length", bytes({0, 0}), 0, std::nullopt},
        {"negative length", bytes({0, 0}), -2, std::nullopt},
        {"empty path", bytes({0, 0}), 2, u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decodeHandOver(c.block, c.length), c.path) << c.what;
    }
}

TEST(HandOverTest, ReadsAt2048BytesAtMost) {
    const std::u16string longest(1023, u'x');
    const auto block = encodeHandOver(longest);
    ASSERT_EQ(block.size(), 2048u);
    EXPECT_EQ(decodeHandOver(block, 2048), longest);

    const std::u16string tooLong(1024, u'x');
    const auto longBlock = encodeHandOver(tooLong);
    EXPECT_EQ(decodeHandOver(longBlock, static_cast<long long>(longBlock.size())), std::nullopt);
}

TEST(SingleInstanceLockTest, OnlyOneHolderAtATime) {
    vestrel::testing::TempFolder folder;
    SingleInstanceLock first;
    SingleInstanceLock second;
    EXPECT_EQ(first.acquire(folder.path()), SingleInstanceLock::Result::acquired);
    EXPECT_EQ(second.acquire(folder.path()), SingleInstanceLock::Result::heldByOther);
    EXPECT_FALSE(second.held());
    first = SingleInstanceLock();
    EXPECT_EQ(second.acquire(folder.path()), SingleInstanceLock::Result::acquired);
}

TEST(SingleInstanceLockTest, RefusesAFolderOthersCanWrite) {
    vestrel::testing::TempFolder folder;
    ASSERT_EQ(::chmod(folder.path().c_str(), 0777), 0);
    SingleInstanceLock lock;
    EXPECT_EQ(lock.acquire(folder.path()), SingleInstanceLock::Result::failed);
    EXPECT_EQ(lock.acquire(""), SingleInstanceLock::Result::failed);
}

} // namespace
} // namespace orvane::app
