#include "orvane/jni/recentfiles/ShortcutLink.h"

#include <array>
#include <filesystem>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::jni {

std::int32_t resolveShortcut(const std::string& link, std::string& target) {
    target.clear();
    struct stat info {};
    if (lstat(link.c_str(), &info) != 0) {
        return kShortcutFailed;
    }
    if (!S_ISLNK(info.st_mode)) {
        return kShortcutNoPath;
    }
    std::array<char, kMaxShortcutTarget + 1> buffer{};
    ssize_t length = readlink(link.c_str(), buffer.data(), buffer.size());
    if (length <= 0 || static_cast<std::size_t>(length) > kMaxShortcutTarget) {
        return kShortcutFailed;
    }
    std::string stored(buffer.data(), static_cast<std::size_t>(length));
    if (stored.front() != '/') {
        std::size_t slash = link.rfind('/');
        stored = (slash == std::string::npos ? std::string() : link.substr(0, slash + 1)) + stored;
    }
    if (stored.size() > kMaxShortcutTarget) {
        return kShortcutFailed;
    }
    // Lexically, without following links: "a/../b" is reported as "b", and
    // checks on the path see where it really points.
    target = std::filesystem::path(stored).lexically_normal().string();
    return kShortcutResolved;
}

bool isShortcut(const std::string& path) {
    constexpr std::size_t kSuffix = 4;
    if (path.size() < kSuffix || strcasecmp(path.c_str() + path.size() - kSuffix, ".lnk") != 0) {
        return false;
    }
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

} // namespace orvane::jni
