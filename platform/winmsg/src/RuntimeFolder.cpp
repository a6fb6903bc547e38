#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <orvane/platform/winmsg/RuntimeFolder.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace orvane::platform::winmsg {

namespace {

// Endpoint names below the folder ("/w/0123abcd", "/c/<class>/0123abcd")
// must still fit a socket address; class entries are plain files, so only
// the window endpoints count here.
constexpr std::size_t kLongestEndpointSuffix = 11;

std::string envOr(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::string(value) : fallback;
}

Status checkFolder(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        return {errno};
    }
    if (!S_ISDIR(st.st_mode)) {
        return {ENOTDIR};
    }
    if (st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
        return {EPERM};
    }
    return {};
}

Status ensureSubfolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        return {errno};
    }
    return checkFolder(path);
}

} // namespace

std::string RuntimeFolder::configuredPath() {
    const std::string own = envOr("ORVANE_RUNTIME_DIR", "");
    if (!own.empty()) {
        return own;
    }
    const std::string xdg = envOr("XDG_RUNTIME_DIR", "");
    if (!xdg.empty()) {
        return xdg + "/orvane";
    }
    return "/tmp/orvane-" + std::to_string(::geteuid());
}

Status RuntimeFolder::ensure(const std::string& path) {
    if (path.empty()) {
        return {EINVAL};
    }
    if (path.size() + kLongestEndpointSuffix >= sizeof(sockaddr_un{}.sun_path)) {
        return {ENAMETOOLONG};
    }
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        return {errno};
    }
    if (Status status = checkFolder(path); !status) {
        return status;
    }
    if (Status status = ensureSubfolder(path + "/w"); !status) {
        return status;
    }
    return ensureSubfolder(path + "/c");
}

Result<std::string> RuntimeFolder::current() {
    static std::mutex mutex;
    static std::string checked;
    const std::string path = configuredPath();
    std::lock_guard lock(mutex);
    if (path == checked) {
        return {0, path};
    }
    if (Status status = ensure(path); !status) {
        return {status.error, {}};
    }
    checked = path;
    return {0, path};
}

} // namespace orvane::platform::winmsg
