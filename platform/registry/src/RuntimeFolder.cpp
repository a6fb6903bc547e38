#include "orvane/platform/registry/RuntimeFolder.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::platform::registry {
namespace {

std::filesystem::path runtimeFolderPath() {
    const char* own = std::getenv("ORVANE_RUNTIME_DIR");
    if (own && *own)
        return own;
    const char* session = std::getenv("XDG_RUNTIME_DIR");
    if (session && *session == '/')
        return std::filesystem::path(session) / "orvane";
    return "/tmp/orvane-" + std::to_string(::geteuid());
}

} // namespace

ErrorCode ensurePrivateFolder(const std::filesystem::path& folder) {
    if (folder.empty() || !folder.is_absolute())
        return errorInvalidParameter;
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return errno == EACCES || errno == EPERM || errno == EROFS ? errorAccessDenied
                                                                   : errorFileNotFound;
    // lstat: a symbolic link planted in a shared folder is refused, not followed.
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0)
        return errorFileNotFound;
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0)
        return errorAccessDenied;
    return errorSuccess;
}

ErrorCode runtimeFolder(std::filesystem::path& folder) {
    auto candidate = runtimeFolderPath();
    if (auto error = ensurePrivateFolder(candidate))
        return error;
    folder = std::move(candidate);
    return errorSuccess;
}

} // namespace orvane::platform::registry
