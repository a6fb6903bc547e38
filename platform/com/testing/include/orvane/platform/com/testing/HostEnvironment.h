#pragma once

// A private registry (user, machine and volatile hives) and runtime folder
// for one test of a library that a host loads. Such a library reads its
// locations from the environment on every use, as it lives in a process it
// does not own; the test reads back through `locations`.

#include <orvane/platform/registry/HiveLocations.h>
#include <orvane/platform/registry/RegistryKey.h>
#include <vestrel/testing/ScopedVariable.h>
#include <vestrel/testing/TempFolder.h>

namespace orvane::platform::com::testing {

class HostEnvironment {
public:
    HostEnvironment() { locations.runtimeFolder = runtime.path(); }

    registry::RegistryKey root(registry::RootKey key) const {
        return registry::RegistryKey::root(key, locations);
    }

    // Socket paths in the runtime folder must stay short, whatever TMPDIR says.
    vestrel::testing::TempFolder runtime{"/tmp"};
    vestrel::testing::TempFolder hives;
    vestrel::testing::ScopedVariable runtimeVariable{"ORVANE_RUNTIME_DIR", runtime.path().c_str()};
    vestrel::testing::ScopedVariable userVariable{"XDG_CONFIG_HOME",
                                                  (hives.path() / "config").c_str()};
    vestrel::testing::ScopedVariable machineVariable{"ORVANE_MACHINE_REGISTRY_DIR",
                                                     (hives.path() / "machine").c_str()};
    registry::HiveLocations locations = registry::HiveLocations::fromEnvironment();
};

} // namespace orvane::platform::com::testing
