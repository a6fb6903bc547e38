#include "orvane/launcher/JavaRegistration.h"

#include "orvane/launcher/JavaRuntime.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <vestrel/TextEncoding.h>

namespace orvane::launcher {

namespace {

namespace registry = orvane::platform::registry;

// A release file is a few lines of NAME="value"; anything larger is not one.
constexpr std::size_t maxReleaseBytes = 64 * 1024;
constexpr std::string_view versionField = "JAVA_VERSION=";

bool usableKeyName(std::string_view name) {
    if (name.empty() || name.size() > registry::kMaxKeyNameLength) {
        return false;
    }
    return std::none_of(name.begin(), name.end(), [](char c) {
        return c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
}

std::string_view unquoted(std::string_view value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

std::optional<std::string> readRelease(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string text(maxReleaseBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    const auto length = static_cast<std::size_t>(in.gcount());
    if (length > maxReleaseBytes) {
        return std::nullopt;
    }
    text.resize(length);
    return text;
}

} // namespace

std::optional<std::u16string> javaVersionFromRelease(std::string_view releaseText) {
    std::size_t start = 0;
    while (start < releaseText.size()) {
        auto end = releaseText.find('\n', start);
        if (end == std::string_view::npos) {
            end = releaseText.size();
        }
        std::string_view line = releaseText.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        start = end + 1;
        if (line.substr(0, versionField.size()) != versionField) {
            continue;
        }
        const auto version = unquoted(line.substr(versionField.size()));
        if (!usableKeyName(version)) {
            return std::nullopt;
        }
        return vestrel::fromNarrow(version, vestrel::kEncodingUtf8);
    }
    return std::nullopt;
}

std::optional<std::u16string> readJavaVersion(const std::filesystem::path& javaHome) {
    const auto release = readRelease(javaHome / "release");
    return release ? javaVersionFromRelease(*release) : std::nullopt;
}

std::vector<InstalledRuntime> findInstalledRuntimes(const std::filesystem::path& root) {
    std::map<std::string, std::u16string> versionsByHome;
    std::error_code error;
    for (std::filesystem::directory_iterator it(root, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code pathError;
        const auto home = std::filesystem::canonical(it->path(), pathError);
        if (pathError || chooseJavaProgram(home.string()) == defaultJavaProgram) {
            continue;
        }
        if (const auto version = readJavaVersion(home)) {
            versionsByHome.emplace(home.string(), *version);
        }
    }
    std::map<std::u16string, std::string> homesByVersion;
    for (const auto& [home, version] : versionsByHome) {
        homesByVersion.emplace(version, home);
    }
    std::vector<InstalledRuntime> runtimes;
    for (const auto& [version, home] : homesByVersion) {
        runtimes.push_back({version, home});
    }
    return runtimes;
}

registry::ErrorCode registerRuntimes(const registry::RegistryKey& hive,
                                     const std::vector<InstalledRuntime>& runtimes) {
    for (const auto& runtime : runtimes) {
        std::u16string path(javaRuntimeKey);
        path += u'\\';
        path += runtime.version;
        registry::RegistryKey key;
        auto result =
            hive.create(path, registry::KeyOptions::nonVolatile, registry::kKeyWrite, key);
        if (result == registry::kErrorSuccess) {
            result = key.setString(u"JavaHome",
                                   vestrel::fromNarrow(runtime.javaHome, vestrel::kEncodingUtf8));
        }
        if (result != registry::kErrorSuccess) {
            return result;
        }
    }
    return registry::kErrorSuccess;
}

} // namespace orvane::launcher
