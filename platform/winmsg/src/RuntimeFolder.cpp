#include <cerrno>
#include <mutex>
#include <orvane/platform/runtime/RuntimeFolder.h>
#include <orvane/platform/winmsg/RuntimeFolder.h>
#include <sys/un.h>

namespace orvane::platform::winmsg {

namespace {

// Endpoint names below the folder ("/w/0123abcd", "/c/<class>/0123abcd")
// must still fit a socket address; class entries are plain files, so only
// the window endpoints count here.
constexpr std::size_t kLongestEndpointSuffix = 11;

} // namespace

Status RuntimeFolder::ensure(const std::string& path) {
    if (path.empty()) {
        return {EINVAL};
    }
    if (path.size() + kLongestEndpointSuffix >= sizeof(sockaddr_un{}.sun_path)) {
        return {ENAMETOOLONG};
    }
    for (const std::string& folder : {path, path + "/w", path + "/c"}) {
        if (const FolderCheck check = ensurePrivateFolder(folder); !check) {
            return {check.error};
        }
    }
    return {};
}

Result<std::string> RuntimeFolder::current() {
    static std::mutex mutex;
    static std::string checked;
    const std::string path = runtimeFolderPath().string();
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
