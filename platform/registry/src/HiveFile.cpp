#include "HiveFile.h"

#include "ReadLockFiles.h"
#include "vestrel/WinError.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace orvane::platform::registry {
namespace {

// Temporaries are named after their hive with this and six random
// characters (mkostemp's), so that they can be told from every other file.
constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::size_t kRandomCharacters = 6;

ErrorCode writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote < 0) {
            return fileError(errno);
        }
        done += static_cast<std::size_t>(wrote);
    }
    return kErrorSuccess;
}

// Tries the lock until it is free or the wait is over; flock itself cannot
// be given a deadline. The pauses grow so that a short wait costs little
// and a long one few wake-ups.
ErrorCode lockWithin(int fd, int operation, std::chrono::milliseconds wait) {
    using Clock = std::chrono::steady_clock;
    // Nearly always free at once: the clock is read only after a try failed.
    std::optional<Clock::time_point> deadline;
    auto pause = std::chrono::microseconds(100);
    for (;;) {
        if (::flock(fd, operation | LOCK_NB) == 0) {
            return kErrorSuccess;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            return fileError(errno);
        }
        const auto now = Clock::now();
        if (!deadline) {
            deadline = now + wait;
        }
        if (now >= *deadline) {
            return kErrorBusy;
        }
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, *deadline - now));
        pause = std::min(pause * 2, std::chrono::microseconds(20000));
    }
}

std::string utcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    return stamp;
}

// Nobody has written this hive yet, or this user may not write there: the
// hive is only ever replaced whole, so an unlocked read is whole.
bool readsUnlocked(int error) {
    return error == ENOENT || error == ENOTDIR || error == EACCES || error == EROFS;
}

} // namespace

ErrorCode fileError(int error) {
    return static_cast<ErrorCode>(vestrel::winErrorCodeFromErrno(error, kErrorRegistryIo));
}

HiveFile::HiveFile(std::filesystem::path file, bool isPrivate)
    : file_(std::move(file)), private_(isPrivate) {}

ErrorCode HiveFile::createFolder() const {
    std::error_code error;
    auto folder = file_.parent_path();
    if (std::filesystem::is_directory(folder, error)) {
        return kErrorSuccess;
    }
    std::filesystem::create_directories(folder, error);
    if (error) {
        return fileError(error.value());
    }
    if (::chmod(folder.c_str(), private_ ? 0700 : 0755) != 0) {
        return fileError(errno);
    }
    return kErrorSuccess;
}

HiveFile::~HiveFile() {
    unlockShared();
}

ErrorCode HiveFile::lock(bool exclusive, std::chrono::milliseconds wait) {
    if (!exclusive) {
        return lockShared(wait);
    }
    if (auto error = createFolder()) {
        return error;
    }
    // Without waiting: a FIFO put in the lock file's place must not block
    // (locked, it serves as well as a file).
    lockFd_.reset(::open(lockPath().c_str(), O_CLOEXEC | O_NONBLOCK | O_RDWR | O_CREAT,
                         private_ ? 0600 : 0644));
    if (!lockFd_) {
        return fileError(errno);
    }
    return lockWithin(lockFd_.get(), LOCK_EX, wait);
}

ErrorCode HiveFile::lockShared(std::chrono::milliseconds wait) {
    const int fd = ReadLockFiles::open(lockPath());
    if (fd < 0) {
        return readsUnlocked(errno) ? kErrorSuccess : fileError(errno);
    }
    ReadLockFiles::setInUse(fd, true);
    if (auto error = lockWithin(fd, LOCK_SH, wait)) {
        ReadLockFiles::setInUse(fd, false);
        return error;
    }
    sharedFd_ = fd;
    return kErrorSuccess;
}

void HiveFile::unlockShared() {
    if (sharedFd_ < 0) {
        return;
    }
    ::flock(sharedFd_, LOCK_UN);
    ReadLockFiles::setInUse(sharedFd_, false);
    sharedFd_ = -1;
}

ErrorCode HiveFile::relockIfReplaced(std::chrono::milliseconds wait) {
    if (sharedFd_ < 0 || ReadLockFiles::stillAt(lockPath())) {
        return kErrorSuccess;
    }
    unlockShared();
    ReadLockFiles::forget(lockPath());
    return lockShared(wait);
}

ErrorCode HiveFile::read(std::string& text, bool& exists, UniqueFd* opened,
                         FileState* state) const {
    text.clear();
    exists = false;
    UniqueFd file(::open(file_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file) {
        return errno == ENOENT || errno == ENOTDIR ? kErrorSuccess : fileError(errno);
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
        return fileError(errno);
    }
    exists = true;
    if (!S_ISREG(info.st_mode) || static_cast<std::size_t>(info.st_size) > kMaxFileSize) {
        return kErrorBadDatabase;
    }
    if (state != nullptr) {
        *state = platform::fileStateOf(info);
    }
    text.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return fileError(errno);
        }
        if (got == 0) {
            if (opened != nullptr) {
                *opened = std::move(file);
            }
            return kErrorSuccess;
        }
        text.append(buffer, static_cast<std::size_t>(got));
        if (text.size() > kMaxFileSize) {
            return kErrorBadDatabase;
        }
    }
}

std::string HiveFile::temporaryPrefix() const {
    return file_.filename().string() + std::string(kTemporaryMark);
}

void HiveFile::removeStaleTemporaries() const {
    // Every writer of this hive holds the lock from before it creates its
    // temporary until it has renamed or removed it; holding the lock now, any
    // temporary found is a killed writer's.
    const auto folder = file_.parent_path();
    const auto prefix = temporaryPrefix();
    std::unique_ptr<DIR, int (*)(DIR*)> entries(::opendir(folder.c_str()), ::closedir);
    if (!entries) {
        return;
    }
    while (const dirent* entry = ::readdir(entries.get())) {
        std::string_view name = entry->d_name;
        if (name.size() == prefix.size() + kRandomCharacters && name.starts_with(prefix)) {
            ::unlinkat(::dirfd(entries.get()), entry->d_name, 0);
        }
    }
}

ErrorCode HiveFile::write(const std::string& text) const {
    if (text.size() > kMaxFileSize) {
        return kErrorNotEnoughQuota;
    }
    if (auto error = createFolder()) {
        return error;
    }
    removeStaleTemporaries();
    std::string temporary = (file_.parent_path() / temporaryPrefix()).string() + "XXXXXX";
    UniqueFd file(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!file) {
        return fileError(errno);
    }
    ErrorCode error = writeAll(file.get(), text);
    if (!error && ::fchmod(file.get(), private_ ? 0600 : 0644) != 0) {
        error = fileError(errno);
    }
    if (!error && ::fsync(file.get()) != 0) {
        error = fileError(errno);
    }
    if (!error && ::rename(temporary.c_str(), file_.c_str()) != 0) {
        error = fileError(errno);
    }
    if (error) {
        ::unlink(temporary.c_str());
    }
    return error;
}

ErrorCode HiveFile::moveAside(std::filesystem::path& where) const {
    const std::string base = file_.string() + ".damaged-" + utcStamp();
    for (int attempt = 1;; ++attempt) {
        std::string target = attempt == 1 ? base : base + "-" + std::to_string(attempt);
        // Never over an earlier damaged file of the same second.
        if (::renameat2(AT_FDCWD, file_.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
            where = target;
            return kErrorSuccess;
        }
        if (errno != EEXIST || attempt >= 100) {
            return fileError(errno);
        }
    }
}

} // namespace orvane::platform::registry
