#include "RegistryFixture.h"
#include "orvane/platform/process/Process.h"

#include <chrono>
#include <string>
#include <vector>

using namespace orvane::platform::registry;
namespace process = orvane::platform::process;
using namespace std::chrono_literals;

namespace {

class RegistryProcesses : public orvane::platform::registry::testing::RegistryFixture {};

} // namespace

TEST_F(RegistryProcesses, ConcurrentWritersToTheSameKeyLoseNoValue) {
    constexpr int writers = 4;
    constexpr int valuesEach = 60;
    struct Target {
        std::u16string key;
        bool isVolatile;
    };
    for (const auto& target : {Target{u"Software\\Race", false}, Target{u"Volatile", true}}) {
        std::vector<process::Process> running(writers);
        for (int w = 0; w < writers; ++w) {
            std::vector<std::string> arguments = {
                locations.userFolder.string(),    locations.machineFolder.string(),
                locations.runtimeFolder.string(), std::string(target.key.begin(), target.key.end()),
                "w" + std::to_string(w) + "-",    std::to_string(valuesEach)};
            if (target.isVolatile) {
                arguments.push_back("volatile");
            }
            ASSERT_FALSE(process::Process::spawn(REGISTRY_TEST_WRITER, arguments, {}, running[w]));
        }
        for (auto& writer : running) {
            EXPECT_EQ(writer.waitFor(120s), (process::ExitStatus{false, 0}));
        }

        RegistryKey key;
        ASSERT_EQ(currentUser().open(target.key, kKeyRead, key), kErrorSuccess);
        for (int w = 0; w < writers; ++w) {
            for (int i = 0; i < valuesEach; ++i) {
                std::string name = "w" + std::to_string(w) + "-" + std::to_string(i);
                std::uint32_t value = 0;
                EXPECT_EQ(key.getDword(std::u16string(name.begin(), name.end()), value),
                          kErrorSuccess)
                    << name;
                EXPECT_EQ(value, static_cast<std::uint32_t>(i));
            }
        }
        std::u16string name;
        EXPECT_EQ(key.enumValue(writers * valuesEach, name, nullptr), kErrorNoMoreItems);
    }
    // No temporary file is left behind.
    EXPECT_EQ(filesOnDisk(), (std::set<std::string>{
                                 "config/orvane/hkcu.json", "config/orvane/hkcu.json.lock",
                                 "runtime/hkcu-volatile.json", "runtime/hkcu-volatile.json.lock"}));
}
