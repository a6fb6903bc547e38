#include "orvane/platform/process/Process.h"

#include "ChildLauncher.h"
#include "ExitFd.h"
#include "Pipe.h"
#include "orvane/platform/runtime/Deadline.h"
#include "orvane/platform/runtime/UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace orvane::platform::process {
namespace {

using Clock = SteadyClock;

ExitStatus toExitStatus(int status) {
    if (WIFSIGNALED(status)) {
        return {true, WTERMSIG(status)};
    }
    return {false, WEXITSTATUS(status)};
}

} // namespace

Process::~Process() {
    killAndReap();
}

Process::Process(Process&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), exitFd_(std::move(other.exitFd_)),
      readinessFd_(std::move(other.readinessFd_)), output_(std::move(other.output_)),
      readinessExpected_(other.readinessExpected_), idleSeen_(other.idleSeen_),
      status_(std::exchange(other.status_, std::nullopt)) {}

Process& Process::operator=(Process&& other) noexcept {
    if (this == &other) {
        return *this;
    }
    killAndReap();
    pid_ = std::exchange(other.pid_, -1);
    exitFd_ = std::move(other.exitFd_);
    readinessFd_ = std::move(other.readinessFd_);
    output_ = std::move(other.output_);
    readinessExpected_ = other.readinessExpected_;
    idleSeen_ = other.idleSeen_;
    status_ = std::exchange(other.status_, std::nullopt);
    return *this;
}

std::error_code Process::spawn(const std::filesystem::path& program,
                               const std::vector<std::string>& arguments,
                               const SpawnOptions& options, Process& started) {
    UniqueFd readinessRead, readinessWrite;
    if (options.readinessSignal) {
        if (auto error = openPipe(readinessRead, readinessWrite)) {
            return error;
        }
        ::fcntl(readinessRead.get(), F_SETFL, O_NONBLOCK);
    }
    UniqueFd outputRead, outputWrite;
    if (options.standardOutput == Stream::pipe) {
        if (auto error = openPipe(outputRead, outputWrite)) {
            return error;
        }
    }
    ChildLauncher launcher(program, arguments, options, readinessWrite.get(), outputWrite.get());
    if (auto error = launcher.validate()) {
        return error;
    }
    pid_t pid = -1;
    if (auto error = launcher.launch(false, pid)) {
        return error;
    }
    // Only the child may keep the write ends, or its exit would not end the
    // wait or the reading.
    readinessWrite.reset();
    outputWrite.reset();

    Process process;
    process.pid_ = pid;
    process.exitFd_.reset(openExitFd(pid));
    process.readinessFd_ = std::move(readinessRead);
    process.output_ = std::move(outputRead);
    process.readinessExpected_ = options.readinessSignal;
    started = std::move(process);
    return {};
}

std::error_code startDetached(const std::filesystem::path& program,
                              const std::vector<std::string>& arguments,
                              const SpawnOptions& options, pid_t* startedId) {
    ChildLauncher launcher(program, arguments, options, -1);
    if (auto error = launcher.validate()) {
        return error;
    }
    pid_t pid = -1;
    if (auto error = launcher.launch(true, pid)) {
        return error;
    }
    if (startedId) {
        *startedId = pid;
    }
    return {};
}

bool Process::reapIfEnded() {
    if (status_) {
        return true;
    }
    if (pid_ <= 0) {
        return false;
    }
    int status = 0;
    pid_t result;
    do {
        result = ::waitpid(pid_, &status, WNOHANG);
    } while (result < 0 && errno == EINTR);
    if (result != pid_) {
        return false;
    }
    status_ = toExitStatus(status);
    exitFd_.reset();
    return true;
}

// Blocks until the child may have ended, the readiness pipe may have turned
// readable, or the deadline passed; callers look again which it was.
void Process::waitForEvent(int readinessFd, Clock::time_point deadline) {
    pollfd fds[2];
    nfds_t count = 0;
    if (exitFd_) {
        fds[count++] = {exitFd_.get(), POLLIN, 0};
    }
    if (readinessFd >= 0) {
        fds[count++] = {readinessFd, POLLIN, 0};
    }
    int timeout = millisecondsUntil(deadline);
    if (!exitFd_) {
        timeout = std::min<int>(timeout, static_cast<int>(kPollSlice.count()));
    }
    ::poll(fds, count, timeout);
}

std::optional<ExitStatus> Process::waitFor(std::chrono::milliseconds timeout) {
    auto deadline = deadlineAfter(timeout);
    while (!reapIfEnded()) {
        if (pid_ <= 0 || Clock::now() >= deadline) {
            return std::nullopt;
        }
        waitForEvent(-1, deadline);
    }
    return status_;
}

ExitStatus Process::wait() {
    while (!reapIfEnded()) {
        if (pid_ <= 0) {
            return {};
        }
        waitForEvent(-1, Clock::time_point::max());
    }
    return *status_;
}

IdleResult Process::waitUntilIdle(std::chrono::milliseconds timeout) {
    if (idleSeen_) {
        return IdleResult::idle;
    }
    if (pid_ <= 0 || !readinessExpected_) {
        return IdleResult::unavailable;
    }
    auto deadline = deadlineAfter(timeout);
    for (;;) {
        if (takeReadiness()) {
            return IdleResult::idle;
        }
        if (reapIfEnded()) {
            return takeReadiness() ? IdleResult::idle : IdleResult::exited;
        }
        if (Clock::now() >= deadline) {
            return IdleResult::timedOut;
        }
        waitForEvent(readinessFd_.get(), deadline);
    }
}

// Reads the readiness byte if it is there. A pipe closed without it means
// the child will not signal; the caller then waits for its end only.
bool Process::takeReadiness() {
    if (!readinessFd_) {
        return idleSeen_;
    }
    char byte = 0;
    ssize_t got;
    do {
        got = ::read(readinessFd_.get(), &byte, 1);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        return false;
    }
    readinessFd_.reset();
    idleSeen_ = got == 1;
    return idleSeen_;
}

ExitStatus Process::terminate(std::chrono::milliseconds grace) {
    if (status_ || pid_ <= 0) {
        return status_.value_or(ExitStatus{});
    }
    ::kill(pid_, SIGTERM);
    if (auto status = waitFor(grace)) {
        return *status;
    }
    ::kill(pid_, SIGKILL);
    if (auto status = waitFor(kKilledDeadline)) {
        return *status;
    }
    return wait();
}

void Process::killAndReap() noexcept {
    if (running()) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    reset();
    pid_ = -1;
    status_.reset();
    readinessExpected_ = false;
    idleSeen_ = false;
}

// Drops the descriptors; the id and the status stay for the caller to read.
void Process::reset() noexcept {
    exitFd_.reset();
    readinessFd_.reset();
    output_.reset();
}

} // namespace orvane::platform::process
