#include "orvane/platform/process/ProcessTable.h"

#include "ExitFd.h"
#include "ProcessStat.h"
#include "orvane/platform/runtime/Deadline.h"
#include "orvane/platform/runtime/UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace orvane::platform::process {
namespace {

std::optional<pid_t> parentOf(const std::string& pid) {
    std::ifstream in("/proc/" + pid + "/stat");
    std::string line;
    if (!std::getline(in, line)) {
        return std::nullopt;
    }
    return parentInStatLine(line);
}

// Waits until one of the processes ends or the deadline passes; false at
// the deadline.
bool waitForAnyEnd(const std::vector<pid_t>& pids, SteadyClock::time_point deadline) {
    std::vector<UniqueFd> fds;
    std::vector<pollfd> polled;
    for (const pid_t pid : pids) {
        UniqueFd fd(openExitFd(pid));
        if (!fd) {
            if (errno == ESRCH) {
                return true;
            }
            continue;
        }
        polled.push_back({fd.get(), POLLIN, 0});
        fds.push_back(std::move(fd));
    }
    if (polled.empty()) {
        std::this_thread::sleep_for(kPollSlice);
        return SteadyClock::now() < deadline;
    }
    int ready = 0;
    do {
        ready = ::poll(polled.data(), polled.size(), millisecondsUntil(deadline));
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

std::vector<pid_t> ourChildren(const ChildFilter& ours) {
    auto children = childProcesses();
    std::erase_if(children, [&](pid_t pid) { return !ours(pid); });
    return children;
}

// Reaps children as they end until none of ours is left; false at the
// deadline.
bool waitForChildren(SteadyClock::time_point deadline, const ChildFilter& ours) {
    while (true) {
        reapEndedChildren();
        const auto children = ourChildren(ours);
        if (children.empty()) {
            return true;
        }
        if (!waitForAnyEnd(children, deadline)) {
            return false;
        }
    }
}

void signalChildren(int signal, const ChildFilter& ours) {
    for (const pid_t pid : ourChildren(ours)) {
        ::kill(pid, signal);
    }
}

} // namespace

std::optional<pid_t> parentInStatLine(std::string_view line) {
    const auto close = line.rfind(')');
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    // ") S 1234 ...": the state, then the parent.
    std::string_view rest = line.substr(close + 1);
    for (int field = 0; field < 2; ++field) {
        const auto start = rest.find_first_not_of(' ');
        if (start == std::string_view::npos) {
            return std::nullopt;
        }
        rest = rest.substr(start);
        if (field == 0) {
            rest = rest.substr(std::min(rest.find(' '), rest.size()));
        }
    }
    pid_t parent = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), parent);
    if (error != std::errc() || end == rest.data()) {
        return std::nullopt;
    }
    return parent;
}

std::optional<std::filesystem::path> programOf(pid_t pid) {
    std::error_code error;
    auto program = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
    if (error) {
        return std::nullopt;
    }
    // A program file replaced while it runs still names the program.
    constexpr std::string_view kDeleted = " (deleted)";
    std::string text = program.string();
    if (text.ends_with(kDeleted)) {
        text.resize(text.size() - kDeleted.size());
    }
    return std::filesystem::path(text);
}

bool waitForProcessEnd(pid_t pid, std::chrono::milliseconds timeout) {
    const auto deadline = deadlineAfter(timeout);
    UniqueFd fd(openExitFd(pid));
    if (!fd) {
        if (errno == ESRCH) {
            return true;
        }
        while (::kill(pid, 0) == 0 || errno != ESRCH) {
            if (SteadyClock::now() >= deadline) {
                return false;
            }
            std::this_thread::sleep_for(kPollSlice);
        }
        return true;
    }
    pollfd ended{fd.get(), POLLIN, 0};
    int ready = 0;
    do {
        ready = ::poll(&ended, 1, millisecondsUntil(deadline));
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

std::vector<std::string> commandLineOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::vector<std::string> arguments;
    for (std::string argument; std::getline(in, argument, '\0');) {
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

bool adoptOrphanedDescendants() {
    return ::prctl(PR_SET_CHILD_SUBREAPER, 1L, 0L, 0L, 0L) == 0;
}

std::vector<pid_t> childProcesses() {
    const pid_t self = ::getpid();
    std::vector<pid_t> children;
    std::error_code error;
    for (std::filesystem::directory_iterator it("/proc", error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        if (parentOf(name) == self) {
            children.push_back(static_cast<pid_t>(std::stol(name)));
        }
    }
    return children;
}

bool userRunsProgram(const std::filesystem::path& program, std::size_t budget,
                     std::chrono::milliseconds time) {
    const auto deadline = deadlineAfter(time);
    const uid_t user = ::getuid();
    std::error_code error;
    const std::filesystem::path wanted = std::filesystem::weakly_canonical(program, error);
    if (error) {
        return false;
    }
    std::size_t seen = 0;
    for (std::filesystem::directory_iterator it("/proc", error), end;
         !error && it != end && seen < budget && SteadyClock::now() < deadline;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        ++seen;
        // Even where this process could read another user's, theirs is
        // not this user's program.
        struct stat status {};
        if (::stat(it->path().c_str(), &status) != 0 || status.st_uid != user) {
            continue;
        }
        pid_t pid = 0;
        std::from_chars(name.data(), name.data() + name.size(), pid);
        if (const auto running = programOf(pid); running && *running == wanted) {
            return true;
        }
    }
    return false;
}

void reapEndedChildren() {
    int status = 0;
    while (::waitpid(-1, &status, WNOHANG) > 0) {
    }
}

bool endChildProcesses(std::chrono::milliseconds wait, std::chrono::milliseconds grace,
                       const ChildFilter& ours) {
    if (waitForChildren(deadlineAfter(wait), ours)) {
        return true;
    }
    signalChildren(SIGTERM, ours);
    if (!waitForChildren(deadlineAfter(grace), ours)) {
        signalChildren(SIGKILL, ours);
        (void)waitForChildren(deadlineAfter(kKilledDeadline), ours);
    }
    return false;
}

} // namespace orvane::platform::process
