#include "orvane/platform/process/ServerProcess.h"

#include "orvane/platform/process/ProcessTable.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <orvane/platform/runtime/RuntimeFolder.h>
#include <orvane/platform/runtime/ServerSecretFile.h>
#include <orvane/platform/runtime/UserFolders.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace orvane::platform::process {

namespace {

constexpr std::size_t kLockFileLimit = 64;
constexpr auto kStopLook = std::chrono::milliseconds(100);
constexpr auto kEndingServerLinger = std::chrono::seconds(10);

// The file, opened without following a link, when it is this user's own
// private file.
UniqueFd openPrivate(const std::filesystem::path& file, int flags) {
    UniqueFd fd(::open(file.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600));
    struct stat info {};
    if (!fd || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) {
        return {};
    }
    return fd;
}

std::string readSmall(int fd) {
    char buffer[kLockFileLimit];
    const ssize_t count = ::pread(fd, buffer, sizeof(buffer), 0);
    return count > 0 ? std::string(buffer, static_cast<std::size_t>(count)) : std::string();
}

template <class Number> std::optional<Number> firstNumber(const std::string& text) {
    Number value{};
    const auto end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || rest == text.data() || value <= 0 ||
        (rest != end && *rest != '\n')) {
        return std::nullopt;
    }
    return value;
}

bool runsEntryClass(pid_t pid, std::string_view option) {
    const auto arguments = commandLineOf(pid);
    const bool server =
        std::find(arguments.begin(), arguments.end(), kServerEntryClass) != arguments.end();
    const bool stop = std::find(arguments.begin(), arguments.end(), "-stop") != arguments.end();
    return server && (option == "-stop") == stop;
}

// Whether the process has the file open: what the launcher handed it.
bool holdsFile(pid_t pid, const std::filesystem::path& name) {
    std::error_code error;
    // The system names open files by their real path.
    const auto file = std::filesystem::weakly_canonical(name, error);
    if (error) {
        return false;
    }
    const std::filesystem::path fds = "/proc/" + std::to_string(pid) + "/fd";
    for (std::filesystem::directory_iterator it(fds, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code unreadable;
        if (std::filesystem::read_symlink(it->path(), unreadable) == file) {
            return true;
        }
    }
    return false;
}

} // namespace

std::filesystem::path serverStartLockFile() {
    const auto folder = runtimeFolderPath();
    return folder.empty() ? std::filesystem::path() : folder / "startup.lock";
}

UniqueFd takeServerStartLock(bool* busy) {
    if (busy != nullptr) {
        *busy = false;
    }
    std::filesystem::path folder;
    if (!currentRuntimeFolder(folder)) {
        return {};
    }
    UniqueFd fd = openPrivate(folder / "startup.lock", O_RDWR | O_CREAT);
    if (!fd) {
        return {};
    }
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (busy != nullptr) {
            *busy = errno == EWOULDBLOCK;
        }
        return {};
    }
    return fd;
}

UniqueFd takeServerStartLockAfterStop(std::chrono::milliseconds wait, bool* busy) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // The stop's runtime ends once the server let go of its store; the
    // server's process, which holds the lock, may linger a moment after.
    std::optional<std::chrono::steady_clock::time_point> stopGoneBy;
    for (;;) {
        UniqueFd fd = takeServerStartLock(busy);
        const auto now = std::chrono::steady_clock::now();
        if (fd || (busy != nullptr && !*busy) || now >= deadline) {
            return fd;
        }
        if (serverStopRuns()) {
            stopGoneBy = now + kEndingServerLinger;
        } else if (!stopGoneBy || now >= *stopGoneBy) {
            return fd;
        }
        // Nothing tells another process when a lock is let go: look again shortly.
        std::this_thread::sleep_for(kStopLook);
    }
}

bool nameServerProcess(int lockFd, pid_t server) {
    const std::string text = std::to_string(server) + "\n";
    return ::ftruncate(lockFd, 0) == 0 &&
           ::pwrite(lockFd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size());
}

std::optional<pid_t> runningServerProcess() {
    const auto file = serverStartLockFile();
    if (file.empty()) {
        return std::nullopt;
    }
    const UniqueFd fd = openPrivate(file, O_RDONLY);
    const auto pid = fd ? firstNumber<pid_t>(readSmall(fd.get())) : std::nullopt;
    if (!pid || !runsEntryClass(*pid, "-start") || !holdsFile(*pid, file)) {
        return std::nullopt;
    }
    return pid;
}

std::vector<pid_t> serverStopProcesses() {
    std::vector<pid_t> stops;
    const auto folder = runtimeFolderPath();
    DIR* proc = folder.empty() ? nullptr : ::opendir("/proc");
    if (proc == nullptr) {
        return stops;
    }
    // Only the stops of this user's server, which hold its mark: never
    // those of another runtime folder.
    const auto mark = folder / "startup.stop";
    while (const dirent* entry = ::readdir(proc)) {
        const auto pid = firstNumber<pid_t>(entry->d_name);
        if (pid && *pid != ::getpid() && runsEntryClass(*pid, "-stop") && holdsFile(*pid, mark)) {
            stops.push_back(*pid);
        }
    }
    ::closedir(proc);
    return stops;
}

UniqueFd takeServerStopMark() {
    std::filesystem::path folder;
    if (!currentRuntimeFolder(folder)) {
        return {};
    }
    UniqueFd fd = openPrivate(folder / "startup.stop", O_RDWR | O_CREAT);
    // Shared, and waited for: a start's look holds it alone for a moment only.
    if (!fd || ::flock(fd.get(), LOCK_SH) != 0) {
        return {};
    }
    return fd;
}

bool serverStopRuns() {
    const auto folder = runtimeFolderPath();
    if (!folder.empty()) {
        const UniqueFd fd = openPrivate(folder / "startup.stop", O_RDONLY);
        if (fd) {
            if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
                return errno == EWOULDBLOCK;
            }
            ::flock(fd.get(), LOCK_UN);
        }
    }
    return false;
}

std::optional<std::uint16_t> publishedServerPort() {
    const UniqueFd fd = openPrivate(userStateFolder() / "standin.port", O_RDONLY);
    return fd ? firstNumber<std::uint16_t>(readSmall(fd.get())) : std::nullopt;
}

void removeServerFiles(std::uint16_t port) {
    if (publishedServerPort() == port) {
        ::unlink((userStateFolder() / "standin.port").c_str());
    }
    if (const auto folder = runtimeFolderPath(); !folder.empty()) {
        ::unlink(serverSecretFile(folder, port).c_str());
    }
}

} // namespace orvane::platform::process
