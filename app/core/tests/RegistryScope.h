#pragma once

#include <orvane/platform/registry/HiveLocations.h>
#include <vestrel/testing/TempFolder.h>

namespace orvane::app::testing {

// Points the registry at fresh hive folders for one test and back at the
// environment's afterwards.
class RegistryScope {
public:
    RegistryScope() {
        platform::registry::HiveLocations::setDefault(
            {folder_.path() / "user", folder_.path() / "machine", folder_.path()});
    }
    ~RegistryScope() {
        platform::registry::HiveLocations::setDefault(
            platform::registry::HiveLocations::fromEnvironment());
    }
    RegistryScope(const RegistryScope&) = delete;
    RegistryScope& operator=(const RegistryScope&) = delete;

private:
    vestrel::testing::TempFolder folder_;
};

} // namespace orvane::app::testing
