#include "orvane/platform/registry/RuntimeFolder.h"

#include "orvane/platform/runtime/RuntimeFolder.h"

#include <cerrno>

namespace orvane::platform::registry {

ErrorCode ensurePrivateFolder(const std::filesystem::path& folder) {
    const FolderCheck check = platform::ensurePrivateFolder(folder);
    if (check) {
        return errorSuccess;
    }
    if (check.error == EINVAL) {
        return errorInvalidParameter;
    }
    if (check.unsafe || check.error == EACCES || check.error == EPERM || check.error == EROFS) {
        return errorAccessDenied;
    }
    return errorFileNotFound;
}

ErrorCode runtimeFolder(std::filesystem::path& folder) {
    auto candidate = runtimeFolderPath();
    if (auto error = ensurePrivateFolder(candidate)) {
        return error;
    }
    folder = std::move(candidate);
    return errorSuccess;
}

} // namespace orvane::platform::registry
