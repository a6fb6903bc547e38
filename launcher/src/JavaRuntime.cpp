#include "orvane/launcher/JavaRuntime.h"

#include "orvane/launcher/JavaRegistration.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <orvane/platform/process/ProgramLocation.h>
#include <orvane/platform/registry/RegistryKey.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::launcher {

namespace {

namespace registry = orvane::platform::registry;

// Room for a version name and for a Java home, as the runtime installers
// have always kept them.
constexpr std::size_t maxVersionNameLength = 260;
constexpr std::size_t maxJavaHomeBytes = 2048;

// The "JavaHome" value of one version's subkey, read as UTF-16 text up to its
// first zero whatever its stored type; nothing when it cannot be read or does
// not fit.
std::optional<std::u16string> readJavaHome(const registry::RegistryKey& runtimes,
                                           const std::u16string& version) {
    registry::RegistryKey versionKey;
    if (runtimes.open(version, registry::kKeyQueryValue, versionKey) != registry::kErrorSuccess) {
        return std::nullopt;
    }
    std::array<std::uint8_t, maxJavaHomeBytes> data{};
    auto size = static_cast<std::uint32_t>(data.size());
    registry::ValueType type{};
    if (versionKey.queryValue(u"JavaHome", &type, data.data(), &size) != registry::kErrorSuccess) {
        return std::nullopt;
    }
    std::u16string text;
    for (std::uint32_t i = 0; i + 1 < size; i += 2) {
        char16_t unit = 0;
        std::memcpy(&unit, data.data() + i, sizeof(unit));
        if (unit == 0) {
            break;
        }
        text += unit;
    }
    return text;
}

// The search of one key: its subkeys in enumeration order, until the
// preferred version is taken.
void chooseJavaVersion(registry::RootKey root, JavaHomeFinder& finder) {
    registry::RegistryKey runtimes;
    const auto access = registry::kKeyEnumerateSubKeys | registry::kKeyQueryValue;
    if (registry::RegistryKey::root(root).open(javaRuntimeKey, access, runtimes) !=
        registry::kErrorSuccess) {
        return;
    }
    for (std::uint32_t index = 0;; ++index) {
        std::u16string version;
        // Any failure other than a too long name concerns the whole hive, so
        // every later index would fail the same way.
        if (runtimes.enumKey(index, version) != registry::kErrorSuccess) {
            return;
        }
        if (version.size() > maxVersionNameLength) {
            continue;
        }
        const auto javaHome = readJavaHome(runtimes, version);
        if (javaHome && finder.consider(version, *javaHome)) {
            return;
        }
    }
}

bool isExecutableFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

} // namespace

std::u16string findJavaHome(const JavaVersions& versions) {
    JavaHomeFinder finder(versions);
    chooseJavaVersion(registry::RootKey::localMachine, finder);
    if (finder.javaHome().empty()) {
        chooseJavaVersion(registry::RootKey::currentUser, finder);
    }
    return finder.javaHome();
}

std::string chooseJavaProgram(const std::string& javaHome) {
    // A relative home would be read against whatever folder startup was
    // started in, and the program run from another: only absolute homes count.
    if (javaHome.empty() || javaHome.front() != '/') {
        return defaultJavaProgram;
    }
    const std::string program = javaHome + "/bin/java";
    return isExecutableFile(program) ? program : defaultJavaProgram;
}

std::optional<std::string> resolveJavaProgram(const std::string& javaProgram) {
    if (javaProgram.find('/') != std::string::npos) {
        return javaProgram;
    }
    const auto found = orvane::platform::process::findProgram(javaProgram);
    if (!found) {
        return std::nullopt;
    }
    return found->string();
}

std::optional<int> javaFeatureRelease(std::u16string_view version) {
    // No feature release has had more digits; more would overflow.
    constexpr std::size_t maxDigits = 4;
    const auto number = [&version]() -> std::optional<int> {
        std::size_t digits = 0;
        int value = 0;
        while (digits < version.size() && version[digits] >= u'0' && version[digits] <= u'9') {
            if (digits == maxDigits) {
                return std::nullopt;
            }
            value = value * 10 + (version[digits] - u'0');
            ++digits;
        }
        if (digits == 0) {
            return std::nullopt;
        }
        version.remove_prefix(digits);
        return value;
    };
    const auto first = number();
    if (first && *first == 1 && !version.empty() && version.front() == u'.') {
        version.remove_prefix(1);
        return number();
    }
    return first;
}

std::optional<int> runtimeFeatureRelease(const std::string& javaProgramFile) {
    std::error_code error;
    const auto program = std::filesystem::canonical(javaProgramFile, error);
    if (error) {
        return std::nullopt;
    }
    const auto version = readJavaVersion(program.parent_path().parent_path());
    return version ? javaFeatureRelease(*version) : std::nullopt;
}

} // namespace orvane::launcher
