#include "RegistryFixture.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace orvane::platform::registry;

namespace {

// These tests are about what readers see while others write, not about how
// long a writer may wait: a loaded machine under the thread sanitizer can keep
// one writer from the lock for longer than the registry's usual wait.
class RegistryThreads : public orvane::platform::registry::testing::RegistryFixture {
protected:
    RegistryThreads() { locations.lockWait = std::chrono::minutes(5); }
};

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

// A change that spans both files of the user's hive (deleting a key that has
// a volatile subkey rewrites the volatile file, then the persistent one) is
// seen whole or not at all. The key's subkeys sort "Volatile" before
// "Written", and "Written" is created last, so a read whose first subkey is
// "Written" saw the volatile file after the delete and the persistent one
// before it.
TEST_F(RegistryThreads, AReadNeverSeesHalfAChangeOfBothFiles) {
    constexpr int rounds = 60;
    RegistryKey parent = userKey(u"Software");
    RegistryKey pair;
    std::vector<ErrorCode> writes;
    int torn = 0;
    std::atomic<bool> writing = true;
    {
        std::jthread writer([&] {
            for (int i = 0; i < rounds; ++i) {
                RegistryKey created;
                writes.push_back(
                    parent.create(u"Pair", KeyOptions::nonVolatile, kKeyAllAccess, created));
                writes.push_back(
                    created.create(u"Volatile", KeyOptions::isVolatile, kKeyAllAccess, created));
                writes.push_back(parent.create(u"Pair\\Written", KeyOptions::nonVolatile,
                                               kKeyAllAccess, created));
                writes.push_back(parent.deleteTree(u"Pair"));
            }
            writing = false;
        });
        std::jthread reader([&] {
            RegistryKey root = currentUser();
            std::u16string first;
            while (writing) {
                if (root.open(u"Software\\Pair", kKeyRead, pair) == kErrorSuccess &&
                    pair.enumKey(0, first) == kErrorSuccess && first == u"Written") {
                    ++torn;
                }
            }
        });
    }
    EXPECT_EQ(writes, std::vector<ErrorCode>(4 * rounds, kErrorSuccess));
    EXPECT_EQ(torn, 0) << "reads that saw half the delete";
}
