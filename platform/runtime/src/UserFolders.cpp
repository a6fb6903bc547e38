#include "orvane/platform/runtime/UserFolders.h"

#include "orvane/platform/runtime/UniqueFd.h"

#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace orvane::platform {
namespace {

constexpr const char* kOwnFolder = "orvane";

std::filesystem::path baseFolder(const char* variable, const char* underHome) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value == '/') {
        return value;
    }
    const std::filesystem::path home = homeFolder();
    return home.empty() ? std::filesystem::path() : home / underHome;
}

std::filesystem::path ownFolderIn(const std::filesystem::path& base) {
    return base.empty() ? base : base / kOwnFolder;
}

} // namespace

std::filesystem::path homeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home == '/') {
        return home;
    }
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    return {};
}

std::filesystem::path userDataFolder() {
    return ownFolderIn(baseFolder("XDG_DATA_HOME", ".local/share"));
}

std::filesystem::path userStateFolder() {
    return ownFolderIn(baseFolder("XDG_STATE_HOME", ".local/state"));
}

std::filesystem::path userCacheFolder() {
    return ownFolderIn(baseFolder("XDG_CACHE_HOME", ".cache"));
}

std::filesystem::path userConfigBase() {
    return baseFolder("XDG_CONFIG_HOME", ".config");
}

FolderCheck ensurePrivateFolderAndParents(const std::filesystem::path& folder) {
    if (folder.empty() || !folder.is_absolute()) {
        return {EINVAL};
    }
    std::error_code error;
    std::filesystem::create_directories(folder.parent_path(), error);
    if (error) {
        return {error.value()};
    }
    return ensurePrivateFolder(folder);
}

bool replacePrivateFile(const std::filesystem::path& file, std::string_view text) {
    const std::string aside = file.string() + ".new";
    {
        UniqueFd fd(
            ::open(aside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!fd ||
            ::write(fd.get(), text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
            ::close(fd.release()) != 0) {
            ::unlink(aside.c_str());
            return false;
        }
    }
    if (::rename(aside.c_str(), file.c_str()) != 0) {
        ::unlink(aside.c_str());
        return false;
    }
    return true;
}

} // namespace orvane::platform
