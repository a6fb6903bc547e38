#pragma once

#include "vestrel/testing/TempFolder.h"

#include <orvane/platform/registry/HiveLocations.h>
#include <orvane/platform/registry/RegistryKey.h>
#include <string>
#include <utility>
#include <vector>

namespace orvane::launcher::testing {

// Installed Java runtimes: version name and Java home.
using Runtimes = std::vector<std::pair<std::u16string, std::u16string>>;

// Machine and user hives in a temporary folder, with the environment that
// points a child process at them.
class RegistryFixture {
public:
    RegistryFixture();

    const platform::registry::HiveLocations& locations() const { return locations_; }
    // XDG_CONFIG_HOME and ORVANE_MACHINE_REGISTRY_DIR for a child process.
    std::vector<std::pair<std::string, std::string>> environment() const;

    void install(platform::registry::RootKey root, const Runtimes& runtimes) const;
    // One version's subkey with a value "JavaHome" of any type and bytes.
    void installRaw(platform::registry::RootKey root, std::u16string_view version,
                    platform::registry::ValueType type,
                    const std::vector<std::uint8_t>& data) const;
    // One version's subkey with no "JavaHome" at all.
    void installWithoutHome(platform::registry::RootKey root, std::u16string_view version) const;

private:
    platform::registry::RegistryKey versionKey(platform::registry::RootKey root,
                                               std::u16string_view version) const;

    vestrel::testing::TempFolder folder_;
    platform::registry::HiveLocations locations_;
};

} // namespace orvane::launcher::testing
