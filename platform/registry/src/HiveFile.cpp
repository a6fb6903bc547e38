#include "HiveFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::platform::registry {
namespace {

// Closes a descriptor when it goes out of scope.
struct ScopedFd {
    int fd;
    ~ScopedFd() {
        if (fd >= 0)
            ::close(fd);
    }
};

ErrorCode writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0)
            return fileError(errno);
        done += static_cast<std::size_t>(wrote);
    }
    return errorSuccess;
}

} // namespace

ErrorCode fileError(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
        return errorAccessDenied;
    default:
        return errorRegistryIo;
    }
}

HiveFile::HiveFile(std::filesystem::path file, bool isPrivate)
    : file_(std::move(file)), private_(isPrivate) {}

HiveFile::~HiveFile() {
    if (lockFd_ >= 0)
        ::close(lockFd_);
}

ErrorCode HiveFile::createFolder() const {
    std::error_code error;
    auto folder = file_.parent_path();
    if (std::filesystem::is_directory(folder, error))
        return errorSuccess;
    std::filesystem::create_directories(folder, error);
    if (error)
        return fileError(error.value());
    if (::chmod(folder.c_str(), private_ ? 0700 : 0755) != 0)
        return fileError(errno);
    return errorSuccess;
}

ErrorCode HiveFile::lock(bool exclusive) {
    if (exclusive) {
        if (auto error = createFolder())
            return error;
    }
    std::string lockPath = file_.string() + ".lock";
    int flags = O_CLOEXEC | (exclusive ? O_RDWR | O_CREAT : O_RDONLY);
    lockFd_ = ::open(lockPath.c_str(), flags, private_ ? 0600 : 0644);
    if (lockFd_ < 0 && !exclusive) {
        // Nobody has written this hive yet, or this user may not write there:
        // the hive is only ever replaced whole, so an unlocked read is whole.
        if (errno == ENOENT || errno == ENOTDIR || errno == EACCES || errno == EROFS)
            return errorSuccess;
    }
    if (lockFd_ < 0)
        return fileError(errno);
    int result;
    do {
        result = ::flock(lockFd_, exclusive ? LOCK_EX : LOCK_SH);
    } while (result != 0 && errno == EINTR);
    return result == 0 ? errorSuccess : fileError(errno);
}

ErrorCode HiveFile::read(std::string& text, bool& exists) const {
    text.clear();
    exists = false;
    ScopedFd file{::open(file_.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? errorSuccess : fileError(errno);
    struct stat info {};
    if (::fstat(file.fd, &info) != 0)
        return fileError(errno);
    if (!S_ISREG(info.st_mode) || static_cast<std::size_t>(info.st_size) > maxFileSize)
        return errorBadDatabase;
    exists = true;
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(file.fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return fileError(errno);
        if (got == 0)
            return errorSuccess;
        text.append(buffer, static_cast<std::size_t>(got));
        if (text.size() > maxFileSize)
            return errorBadDatabase;
    }
}

ErrorCode HiveFile::write(const std::string& text) const {
    if (text.size() > maxFileSize)
        return errorNotEnoughQuota;
    if (auto error = createFolder())
        return error;
    std::string temporary = file_.string() + ".XXXXXX";
    ScopedFd file{::mkostemp(temporary.data(), O_CLOEXEC)};
    if (file.fd < 0)
        return fileError(errno);
    ErrorCode error = writeAll(file.fd, text);
    if (!error && ::fchmod(file.fd, private_ ? 0600 : 0644) != 0)
        error = fileError(errno);
    if (!error && ::fsync(file.fd) != 0)
        error = fileError(errno);
    if (!error && ::rename(temporary.c_str(), file_.c_str()) != 0)
        error = fileError(errno);
    if (error)
        ::unlink(temporary.c_str());
    return error;
}

} // namespace orvane::platform::registry
