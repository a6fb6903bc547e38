#include "orvane/platform/registry/HiveLocations.h"

#include <cstdlib>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <unistd.h>

namespace orvane::platform::registry {
namespace {

std::filesystem::path homeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home == '/') {
        return home;
    }
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) {
        return entry->pw_dir;
    }
    return "/";
}

std::optional<std::filesystem::path> absoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    if (!value || *value != '/') {
        return std::nullopt;
    }
    return value;
}

std::mutex defaultMutex;
std::optional<HiveLocations> defaultLocations;

} // namespace

HiveLocations HiveLocations::fromEnvironment() {
    HiveLocations locations;
    // A relative XDG_CONFIG_HOME is invalid by the XDG rules and ignored.
    auto config = absoluteVariable("XDG_CONFIG_HOME").value_or(homeFolder() / ".config");
    locations.userFolder = config / "orvane";
    locations.machineFolder =
        absoluteVariable("ORVANE_MACHINE_REGISTRY_DIR").value_or("/etc/orvane/registry");
    return locations;
}

HiveLocations HiveLocations::current() {
    std::lock_guard lock(defaultMutex);
    if (!defaultLocations) {
        defaultLocations = fromEnvironment();
    }
    return *defaultLocations;
}

void HiveLocations::setDefault(const HiveLocations& locations) {
    std::lock_guard lock(defaultMutex);
    defaultLocations = locations;
}

} // namespace orvane::platform::registry
