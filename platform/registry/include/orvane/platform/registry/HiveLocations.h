#pragma once

#include <chrono>
#include <filesystem>

namespace orvane::platform::registry {

// The folders that hold the hive files.
struct HiveLocations {
    // HKEY_CURRENT_USER: $XDG_CONFIG_HOME/orvane, else ~/.config/orvane.
    std::filesystem::path userFolder;
    // HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT: $ORVANE_MACHINE_REGISTRY_DIR,
    // else /etc/orvane/registry.
    std::filesystem::path machineFolder;
    // Volatile keys of HKEY_CURRENT_USER; empty: the per-user runtime folder
    // (orvane::platform::runtimeFolderPath), checked by every transaction.
    std::filesystem::path runtimeFolder;
    // How long an operation waits for a hive that another process holds
    // locked (a writer takes milliseconds; a stopped process holds it for
    // ever) before it gives up with kErrorBusy.
    std::chrono::milliseconds lockWait = std::chrono::seconds(10);

    static HiveLocations fromEnvironment();

    // What RegistryKey::root uses when given no locations: fromEnvironment()
    // at first use, or what setDefault put there.
    static HiveLocations current();
    static void setDefault(const HiveLocations& locations);
};

} // namespace orvane::platform::registry
