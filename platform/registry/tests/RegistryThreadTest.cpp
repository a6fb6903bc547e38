#include "RegistryFixture.h"

#include <string>
#include <thread>
#include <vector>

using namespace orvane::platform::registry;

namespace {

class RegistryThreads : public orvane::platform::registry::testing::RegistryFixture {};

} // namespace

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
                }
            });
        }
    }
    for (const auto& codes : results) {
        EXPECT_EQ(codes, std::vector<ErrorCode>(valuesEach, errorSuccess));
    }
    std::u16string name;
    for (std::uint32_t i = 0; i < writers * valuesEach; ++i) {
        EXPECT_EQ(shared.enumValue(i, name, nullptr), errorSuccess) << i;
    }
    EXPECT_EQ(shared.enumValue(writers * valuesEach, name, nullptr), errorNoMoreItems);
}
