#include "RegistryFixture.h"

#include <string>
#include <thread>
#include <vector>

using namespace orvane::platform::registry;

namespace {

class RegistryThreads : public orvane::platform::registry::testing::RegistryFixture {};

} // namespace

// Each thread reads back what it wrote while the others write: a read never
// answers from a hive as it was before a change that has been made.
TEST_F(RegistryThreads, ConcurrentWritersInOneProcessLoseNoValue) {
    constexpr int writers = 4;
    constexpr int valuesEach = 30;
    RegistryKey shared = userKey(u"Software\\Threads");
    std::vector<std::vector<ErrorCode>> results(writers);
    {
        std::vector<std::jthread> threads;
        for (int w = 0; w < writers; ++w) {
            threads.emplace_back([&, w] {
                for (int i = 0; i < valuesEach; ++i) {
                    auto name = u"t" + std::u16string(1, static_cast<char16_t>(u'0' + w)) + u"-" +
                                std::u16string(1, static_cast<char16_t>(u'A' + i));
                    results[w].push_back(shared.setDword(name, static_cast<std::uint32_t>(i)));
                    std::uint32_t back = 0;
                    const ErrorCode read = shared.getDword(name, back);
                    results[w].push_back(read == kErrorSuccess &&
                                                 back != static_cast<std::uint32_t>(i)
                                             ? kErrorBadDatabase
                                             : read);
                }
            });
        }
    }
    for (const auto& codes : results) {
        EXPECT_EQ(codes, std::vector<ErrorCode>(2 * valuesEach, kErrorSuccess));
    }
    std::u16string name;
    for (std::uint32_t i = 0; i < writers * valuesEach; ++i) {
        EXPECT_EQ(shared.enumValue(i, name, nullptr), kErrorSuccess) << i;
    }
    EXPECT_EQ(shared.enumValue(writers * valuesEach, name, nullptr), kErrorNoMoreItems);
}
