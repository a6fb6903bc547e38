#pragma once

#include <filesystem>
#include <optional>
#include <orvane/platform/registry/RegistryKey.h>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::launcher {

// The install step that a Java runtime's installer does elsewhere: it records
// the runtimes found on this machine under the registry key that startup
// searches, one subkey per version holding "JavaHome".

// Where the system's Java runtimes are installed.
inline constexpr const char* systemJavaFolder = "/usr/lib/jvm";

struct InstalledRuntime {
    std::u16string version;
    std::string javaHome;

    bool operator==(const InstalledRuntime&) const = default;
};

// The JAVA_VERSION of a runtime's "release" file, when it is usable as a
// key name (not empty, at most 255 characters, no backslash or control
// character).
std::optional<std::u16string> javaVersionFromRelease(std::string_view releaseText);

// The version that the release file of the runtime in javaHome names, as
// above; nothing without a readable release file of at most 64 KiB.
std::optional<std::u16string> readJavaVersion(const std::filesystem::path& javaHome);

// The runtimes in the folders of root that have a release file naming a
// version and an executable bin/java. Homes are canonical, so links to one
// runtime count once; of two runtimes naming the same version the first by
// home path is kept. Sorted by version.
std::vector<InstalledRuntime> findInstalledRuntimes(const std::filesystem::path& root);

// Writes each runtime's "JavaHome" below hive (a root key); the first error.
platform::registry::ErrorCode registerRuntimes(const platform::registry::RegistryKey& hive,
                                               const std::vector<InstalledRuntime>& runtimes);

} // namespace orvane::launcher
