#include "TaggedProcesses.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace orvane::launcher::testing {

namespace {

bool environmentHolds(pid_t pid, const std::string& entry) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\0', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        if (text.compare(start, end - start, entry) == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// A descriptor that turns readable when the process ends; -1 when it already
// has.
int openPidFd(pid_t pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

} // namespace

std::vector<pid_t> TaggedProcesses::find() const {
    const std::string entry = std::string(variable) + "=" + tag_;
    std::vector<pid_t> found;
    std::error_code error;
    for (std::filesystem::directory_iterator it("/proc", error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const pid_t pid = std::stoi(name);
        if (pid != ::getpid() && environmentHolds(pid, entry)) {
            found.push_back(pid);
        }
    }
    return found;
}

bool TaggedProcesses::waitUntilGone(std::chrono::milliseconds deadline) const {
    const auto until = std::chrono::steady_clock::now() + deadline;
    for (const pid_t pid : find()) {
        const int fd = openPidFd(pid);
        if (fd < 0) {
            continue;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        pollfd ended{fd, POLLIN, 0};
        int ready = 0;
        do {
            ready = ::poll(&ended, 1, static_cast<int>(std::max<long long>(0, left.count())));
        } while (ready < 0 && errno == EINTR);
        ::close(fd);
        if (ready <= 0) {
            return false;
        }
    }
    return find().empty();
}

void TaggedProcesses::killAll() const {
    for (const pid_t pid : find()) {
        ::kill(pid, SIGKILL);
    }
}

} // namespace orvane::launcher::testing
