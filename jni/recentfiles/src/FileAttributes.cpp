#include "orvane/jni/recentfiles/FileAttributes.h"

#include <sys/stat.h>

namespace orvane::jni {

std::uint32_t fileAttributes(const std::string& path) {
    struct stat target {};
    // A NUL would cut the path short and name another file.
    if (path.empty() || path.find('\0') != std::string::npos || stat(path.c_str(), &target) != 0) {
        return 0;
    }
    std::uint32_t attributes = S_ISDIR(target.st_mode) ? kAttributeDirectory : kAttributeArchive;
    if ((target.st_mode & S_IWUSR) == 0) {
        attributes |= kAttributeReadOnly;
    }
    std::size_t slash = path.find_last_not_of('/');
    std::size_t nameStart = path.rfind('/', slash);
    nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
    if (slash != std::string::npos && nameStart <= slash && path[nameStart] == '.' &&
        path.substr(nameStart, slash - nameStart + 1) != "." &&
        path.substr(nameStart, slash - nameStart + 1) != "..") {
        attributes |= kAttributeHidden;
    }
    struct stat link {};
    if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        attributes |= kAttributeReparsePoint;
    }
    return attributes;
}

} // namespace orvane::jni
