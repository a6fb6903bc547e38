#include "orvane/jni/recentfiles/XdgSpecialFolders.h"

#include <cstdlib>
#include <orvane/platform/shell/RecentlyUsed.h>

namespace orvane::jni {
namespace {

std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::string(value);
}

std::string withSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

// An XDG base folder: its variable when it holds an absolute path, else the
// given folder under $HOME.
std::optional<std::string> xdgFolder(const char* name, const char* underHome) {
    auto value = variable(name);
    if (value && value->front() == '/') {
        return withSlash(*value);
    }
    auto home = variable("HOME");
    if (!home) {
        return std::nullopt;
    }
    return withSlash(*home) + underHome;
}

std::optional<std::string> settingOr(const char* setting, const char* underData) {
    if (auto folder = variable(setting)) {
        return withSlash(*folder);
    }
    auto data = xdgFolder("XDG_DATA_HOME", ".local/share/");
    if (!data) {
        return std::nullopt;
    }
    return *data + underData;
}

} // namespace

std::optional<std::string> XdgSpecialFolders::recentFolder() const {
    return settingOr("ORVANE_RECENT_FOLDER", "orvane/Recent/");
}

std::optional<std::string> XdgSpecialFolders::officeRecentFolder() const {
    return settingOr("ORVANE_OFFICE_RECENT_FOLDER", "orvane/Office/Recent/");
}

std::optional<std::string> XdgSpecialFolders::localAppDataFolder() const {
    auto cache = xdgFolder("XDG_CACHE_HOME", ".cache/");
    if (!cache) {
        return std::nullopt;
    }
    return *cache + "orvane/";
}

std::optional<std::string> XdgSpecialFolders::recentlyUsedList() const {
    auto location = platform::shell::recentlyUsedLocation();
    if (location.empty()) {
        return std::nullopt;
    }
    return location.string();
}

} // namespace orvane::jni
