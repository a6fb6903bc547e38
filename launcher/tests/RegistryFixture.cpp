#include "RegistryFixture.h"

#include <filesystem>
#include <orvane/launcher/JavaRuntime.h>
#include <stdexcept>

namespace orvane::launcher::testing {

namespace registry = platform::registry;

RegistryFixture::RegistryFixture() {
    locations_.userFolder = folder_.path() / "config" / "orvane";
    locations_.machineFolder = folder_.path() / "machine";
    locations_.runtimeFolder = folder_.path() / "runtime";
    for (const auto& folder :
         {locations_.userFolder, locations_.machineFolder, locations_.runtimeFolder}) {
        std::filesystem::create_directories(folder);
    }
    std::filesystem::permissions(locations_.runtimeFolder, std::filesystem::perms::owner_all);
}

std::vector<std::pair<std::string, std::string>> RegistryFixture::environment() const {
    return {{"XDG_CONFIG_HOME", (folder_.path() / "config").string()},
            {"ORVANE_MACHINE_REGISTRY_DIR", locations_.machineFolder.string()}};
}

registry::RegistryKey RegistryFixture::versionKey(registry::RootKey root,
                                                  std::u16string_view version) const {
    std::u16string path(javaRuntimeKey);
    path += u'\\';
    path += version;
    registry::RegistryKey key;
    if (registry::RegistryKey::root(root, locations_)
            .create(path, registry::KeyOptions::nonVolatile, registry::kKeyAllAccess, key) !=
        registry::kErrorSuccess) {
        throw std::runtime_error("cannot create a Java runtime key");
    }
    return key;
}

void RegistryFixture::install(registry::RootKey root, const Runtimes& runtimes) const {
    for (const auto& [version, javaHome] : runtimes) {
        if (versionKey(root, version).setString(u"JavaHome", javaHome) != registry::kErrorSuccess) {
            throw std::runtime_error("cannot write JavaHome");
        }
    }
}

void RegistryFixture::installRaw(registry::RootKey root, std::u16string_view version,
                                 registry::ValueType type,
                                 const std::vector<std::uint8_t>& data) const {
    if (versionKey(root, version).setValue(u"JavaHome", type, data) != registry::kErrorSuccess) {
        throw std::runtime_error("cannot write JavaHome");
    }
}

void RegistryFixture::installWithoutHome(registry::RootKey root,
                                         std::u16string_view version) const {
    versionKey(root, version);
}

} // namespace orvane::launcher::testing
