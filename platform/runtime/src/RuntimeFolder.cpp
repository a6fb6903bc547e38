#include "orvane/platform/runtime/RuntimeFolder.h"

#include "orvane/platform/runtime/UserFolders.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::platform {

std::filesystem::path runtimeFolderPath() {
    const char* own = std::getenv("ORVANE_RUNTIME_DIR");
    if (own != nullptr && *own != '\0') {
        return own;
    }
    const char* session = std::getenv("XDG_RUNTIME_DIR");
    if (session != nullptr && *session == '/') {
        return std::filesystem::path(session) / "orvane";
    }
    // Not a shared folder such as /tmp, where another user could make the folder first.
    const std::filesystem::path home = homeFolder();
    return home.empty() ? std::filesystem::path() : home / kHomeRuntimeFolder;
}

FolderCheck ensurePrivateFolder(const std::filesystem::path& folder) {
    if (folder.empty() || !folder.is_absolute()) {
        return {EINVAL};
    }
    // The folder nearly always exists: look first, create only when missing.
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) {
        if (errno != ENOENT) {
            return {errno};
        }
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            return {errno};
        }
        if (::lstat(folder.c_str(), &info) != 0) {
            return {errno};
        }
    }
    if (!S_ISDIR(info.st_mode)) {
        return {ENOTDIR, true};
    }
    if (info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) {
        return {EPERM, true};
    }
    return {};
}

namespace {

struct CheckedFolder {
    std::mutex mutex;
    std::filesystem::path path; // empty: nothing checked or the check was forgotten
};

CheckedFolder& checkedFolder() {
    static CheckedFolder checked;
    return checked;
}

} // namespace

FolderCheck currentRuntimeFolder(std::filesystem::path& folder) {
    std::filesystem::path candidate = runtimeFolderPath();
    CheckedFolder& checked = checkedFolder();
    std::lock_guard lock(checked.mutex);
    if (candidate != checked.path) {
        checked.path.clear();
        if (const FolderCheck check = ensurePrivateFolder(candidate); !check) {
            return check;
        }
        checked.path = candidate;
    }
    folder = std::move(candidate);
    return {};
}

void forgetRuntimeFolderCheck() {
    CheckedFolder& checked = checkedFolder();
    std::lock_guard lock(checked.mutex);
    checked.path.clear();
}

} // namespace orvane::platform
