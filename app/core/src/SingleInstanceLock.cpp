#include "orvane/app/SingleInstanceLock.h"

#include <cerrno>
#include <fcntl.h>
#include <orvane/platform/runtime/RuntimeFolder.h>
#include <sys/file.h>

namespace orvane::app {

SingleInstanceLock::Result SingleInstanceLock::acquire() {
    return acquire(platform::runtimeFolderPath());
}

SingleInstanceLock::Result SingleInstanceLock::acquire(const std::filesystem::path& folder) {
    if (held()) {
        return Result::acquired;
    }
    // Anyone who could write into the folder could hold the lock for us.
    if (!platform::ensurePrivateFolder(folder)) {
        return Result::failed;
    }
    const auto path = folder / "orvane.lock";
    platform::UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd) {
        return Result::failed;
    }
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        return errno == EWOULDBLOCK ? Result::heldByOther : Result::failed;
    }
    fd_ = std::move(fd);
    return Result::acquired;
}

} // namespace orvane::app
