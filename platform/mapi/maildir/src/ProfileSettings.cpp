#include "orvane/platform/mapi/maildir/ProfileSettings.h"

#include "LimitedFile.h"

#include <orvane/platform/registry/HiveLocations.h>
#include <orvane/platform/runtime/UserFolders.h>
#include <sstream>
#include <string_view>

namespace orvane::platform::mapi::maildir {

namespace {

constexpr std::uintmax_t kLargestSettingsFile = 1024 * 1024;

std::string trim(const std::string& text) {
    std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The rest of written after a leading home folder ("~", "$HOME", "${HOME}",
// alone or before a slash), or nothing when it does not begin with one.
bool afterHome(std::string_view written, std::string_view& rest) {
    for (std::string_view home : {"~", "$HOME", "${HOME}"}) {
        if (written.starts_with(home) &&
            (written.size() == home.size() || written[home.size()] == '/')) {
            rest = written.substr(home.size());
            return true;
        }
    }
    return false;
}

} // namespace

std::filesystem::path settingsPath(const std::string& written,
                                   const std::filesystem::path& folder) {
    std::string_view rest;
    if (afterHome(written, rest)) {
        const std::filesystem::path home = homeFolder();
        const std::filesystem::path below = std::filesystem::path(rest).relative_path();
        if (!home.empty()) {
            return below.empty() ? home : home / below;
        }
    }
    const std::filesystem::path path(written);
    return path.is_absolute() || folder.empty() ? path : folder / path;
}

std::vector<ProfileSetting> parseProfileSettings(const std::string& text,
                                                 std::vector<std::string>* problems,
                                                 const std::filesystem::path& folder) {
    std::vector<ProfileSetting> profiles;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    auto complain = [&](const std::string& what) {
        if (problems != nullptr) {
            problems->push_back("line " + std::to_string(number) + ": " + what);
        }
    };
    while (std::getline(in, line)) {
        ++number;
        line = trim(line);
        if (line.empty() || line[0] == '#' || line[0] == ';') {
            continue;
        }
        if (line.front() == '[') {
            if (line.back() != ']' || trim(line.substr(1, line.size() - 2)).empty()) {
                complain("a profile heading is \"[name]\"");
                continue;
            }
            ProfileSetting profile;
            profile.name = trim(line.substr(1, line.size() - 2));
            profiles.push_back(std::move(profile));
            continue;
        }
        std::size_t equals = line.find('=');
        if (equals == std::string::npos) {
            complain("expected \"key = value\"");
            continue;
        }
        if (profiles.empty()) {
            complain("a setting before the first profile heading");
            continue;
        }
        std::string key = trim(line.substr(0, equals));
        std::string value = trim(line.substr(equals + 1));
        ProfileSetting& profile = profiles.back();
        if (key == "default") {
            profile.isDefault = value == "yes" || value == "true" || value == "1";
        } else if (key == "address book") {
            profile.addressBook =
                value.empty() ? std::filesystem::path() : settingsPath(value, folder);
        } else if (key.rfind("store ", 0) == 0 && !trim(key.substr(6)).empty() && !value.empty()) {
            profile.stores.push_back(
                StoreSetting{trim(key.substr(6)), settingsPath(value, folder)});
        } else {
            complain("unknown setting \"" + key + "\"");
        }
    }
    return profiles;
}

std::filesystem::path profileSettingsFile() {
    return registry::HiveLocations::fromEnvironment().userFolder / "mail-profiles.conf";
}

std::vector<ProfileSetting> readProfileSettings(const std::filesystem::path& settings,
                                                std::vector<std::string>* problems) {
    std::string text;
    if (!readLimitedFile(settings, kLargestSettingsFile, text)) {
        return {};
    }
    return parseProfileSettings(text, problems, settings.parent_path());
}

} // namespace orvane::platform::mapi::maildir
