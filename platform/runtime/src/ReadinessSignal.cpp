#include "orvane/platform/runtime/ReadinessSignal.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::platform {
namespace {

int parseDescriptor(const char* text) {
    if (text == nullptr || *text == '\0') {
        return -1;
    }
    int fd = -1;
    const char* end = text + std::strlen(text);
    const auto [rest, error] = std::from_chars(text, end, fd);
    if (error != std::errc() || rest != end || fd <= STDERR_FILENO) {
        return -1;
    }
    return fd;
}

bool isOpenPipe(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode);
}

struct TakenAtLoad {
    ReadinessSignal signal{std::getenv(kReadinessVariable)};
    TakenAtLoad() { ::unsetenv(kReadinessVariable); }
};

ReadinessSignal& takenAtLoad() {
    static TakenAtLoad taken;
    return taken.signal;
}

// Runs while the program (or a library holding this file) loads.
[[gnu::constructor]] void takeReadinessAtLoad() {
    takenAtLoad();
}

} // namespace

ReadinessSignal& ReadinessSignal::ofProcess() {
    return takenAtLoad();
}

ReadinessSignal::ReadinessSignal(const char* value) {
    const int fd = parseDescriptor(value);
    if (fd < 0 || !isOpenPipe(fd)) {
        return;
    }
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    fd_.reset(fd);
}

bool ReadinessSignal::pending() const {
    std::lock_guard lock(mutex_);
    return static_cast<bool>(fd_);
}

void ReadinessSignal::signal() {
    std::lock_guard lock(mutex_);
    if (holds_ > 0) {
        due_ = true;
        return;
    }
    write();
}

void ReadinessSignal::hold() {
    std::lock_guard lock(mutex_);
    ++holds_;
}

void ReadinessSignal::release() {
    std::lock_guard lock(mutex_);
    if (holds_ > 0 && --holds_ == 0 && due_) {
        write();
    }
}

void ReadinessSignal::write() {
    if (!fd_) {
        return;
    }
    const char byte = 1;
    while (::write(fd_.get(), &byte, 1) < 0 && errno == EINTR) {
    }
    fd_.reset();
}

void ReadinessSignal::withdraw() {
    std::lock_guard lock(mutex_);
    fd_.reset();
}

} // namespace orvane::platform
