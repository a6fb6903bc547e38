#include "orvane/platform/process/ReadinessSignal.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace orvane::platform::process {
namespace {

int parseDescriptor(const char* text) {
    if (!text || !*text)
        return -1;
    int fd = -1;
    const char* end = text + std::strlen(text);
    auto [rest, error] = std::from_chars(text, end, fd);
    if (error != std::errc() || rest != end || fd < 3)
        return -1;
    return fd;
}

// Only a pipe is taken: a stale number could name any other file by now.
bool isOpenPipe(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode);
}

} // namespace

ReadinessSignal ReadinessSignal::fromEnvironment() {
    int fd = parseDescriptor(std::getenv(readinessVariable));
    ::unsetenv(readinessVariable);
    if (fd < 0 || !isOpenPipe(fd))
        return {};
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    return ReadinessSignal(fd);
}

ReadinessSignal::~ReadinessSignal() {
    if (fd_ >= 0)
        ::close(fd_);
}

ReadinessSignal::ReadinessSignal(ReadinessSignal&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {}

ReadinessSignal& ReadinessSignal::operator=(ReadinessSignal&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void ReadinessSignal::signal() {
    if (fd_ < 0)
        return;
    const char byte = 1;
    while (::write(fd_, &byte, 1) < 0 && errno == EINTR) {
    }
    ::close(std::exchange(fd_, -1));
}

} // namespace orvane::platform::process
