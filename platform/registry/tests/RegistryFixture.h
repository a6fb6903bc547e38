#pragma once

#include "orvane/platform/registry/HiveLocations.h"
#include "orvane/platform/registry/RegistryKey.h"
#include "vestrel/testing/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace orvane::platform::registry::testing {

// A registry of its own in a temporary folder: user, machine and runtime
// folders side by side.
class RegistryFixture : public ::testing::Test {
protected:
    RegistryFixture();

    RegistryKey currentUser() const { return RegistryKey::root(RootKey::currentUser, locations); }
    RegistryKey localMachine() const { return RegistryKey::root(RootKey::localMachine, locations); }

    // Creates (or opens) a non-volatile key below HKEY_CURRENT_USER.
    RegistryKey userKey(std::u16string_view path) const;

    std::filesystem::path userHive() const { return locations.userFolder / "hkcu.json"; }
    std::filesystem::path volatileHive() const {
        return locations.runtimeFolder / "hkcu-volatile.json";
    }
    // Every file below the temporary folder, relative to it.
    std::set<std::string> filesOnDisk() const;

    vestrel::testing::TempFolder folder;
    const std::filesystem::path temp = folder.path();
    HiveLocations locations;
};

std::string readFile(const std::filesystem::path& file);
void writeFile(const std::filesystem::path& file, const std::string& text);

} // namespace orvane::platform::registry::testing
