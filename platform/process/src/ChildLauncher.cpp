#include "ChildLauncher.h"

#include "Pipe.h"
#include "orvane/platform/runtime/ReadinessSignal.h"
#include "orvane/platform/runtime/UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvane::platform::process {
namespace {

// What the child tells the parent through the report pipe before exec.
struct Report {
    std::int32_t kind;
    std::int32_t value;
};
constexpr std::int32_t reportError = 1;   // value: errno of the failed step
constexpr std::int32_t reportStarted = 2; // value: id of the detached program

constexpr int failedExitCode = 127;

bool hasNul(const std::string& text) {
    return text.find('\0') != std::string::npos;
}

std::string variableName(const std::string& entry) {
    return entry.substr(0, entry.find('='));
}

// Only async-signal-safe calls from here on: the child of a threaded parent.
void sendReport(int fd, std::int32_t kind, std::int32_t value) {
    Report report{kind, value};
    while (::write(fd, &report, sizeof report) < 0 && errno == EINTR) {
    }
}

[[noreturn]] void failChild(int reportFd, int error) {
    sendReport(reportFd, reportError, error);
    ::_exit(failedExitCode);
}

void resetSignalDispositions() {
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
        ::sigaction(signalNumber, &defaults, nullptr);
    }
}

void markCloseOnExecFrom(int first, int limit) {
    if (::syscall(SYS_close_range, first, ~0U, CLOSE_RANGE_CLOEXEC) == 0) {
        return;
    }
    for (int fd = first; fd < limit; ++fd) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
}

pid_t reapBlocking(pid_t pid) {
    int status = 0;
    pid_t result;
    do {
        result = ::waitpid(pid, &status, 0);
    } while (result < 0 && errno == EINTR);
    return result;
}

struct ChildReports {
    int error = 0;
    pid_t started = -1;
};

// Reads until every copy of the write end is gone: closed on exec, or by
// the child's exit.
ChildReports readReports(int fd) {
    ChildReports reports;
    Report report{};
    std::size_t filled = 0;
    for (;;) {
        ssize_t got = ::read(fd, reinterpret_cast<char*>(&report) + filled, sizeof report - filled);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return reports;
        }
        filled += static_cast<std::size_t>(got);
        if (filled < sizeof report) {
            continue;
        }
        filled = 0;
        if (report.kind == reportError) {
            reports.error = report.value;
        } else if (report.kind == reportStarted) {
            reports.started = report.value;
        }
    }
}

int openFileLimit() {
    long limit = ::sysconf(_SC_OPEN_MAX);
    if (limit <= 0 || limit > 1 << 20) {
        limit = 1 << 16;
    }
    return static_cast<int>(limit);
}

} // namespace

ChildLauncher::ChildLauncher(const std::filesystem::path& program,
                             const std::vector<std::string>& arguments, const SpawnOptions& options,
                             int keepFd, int outputFd)
    : program_(program.string()), workingFolder_(options.workingFolder.string()), keepFd_(keepFd),
      handedFd_(options.handedDescriptor), outputFd_(outputFd), ownSession_(options.ownSession) {
    argumentText_.push_back(program_);
    argumentText_.insert(argumentText_.end(), arguments.begin(), arguments.end());

    // The parent's environment, less what the options replace and less a
    // readiness pipe that the child would not inherit.
    std::vector<std::string> replaced{kReadinessVariable};
    for (const auto& [name, value] : options.environment) {
        replaced.push_back(name);
        if (name.empty() || name.find('=') != std::string::npos || hasNul(name) || hasNul(value)) {
            invalidEnvironment_ = true;
        }
    }
    const auto leftOut = [&](const std::string& name) {
        return std::any_of(options.variablePrefixesLeftOut.begin(),
                           options.variablePrefixesLeftOut.end(),
                           [&](const std::string& prefix) { return name.starts_with(prefix); });
    };
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string text(*entry);
        const std::string name = variableName(text);
        if (std::find(replaced.begin(), replaced.end(), name) == replaced.end() && !leftOut(name)) {
            environmentText_.push_back(std::move(text));
        }
    }
    for (const auto& [name, value] : options.environment) {
        environmentText_.push_back(name + "=" + value);
    }
    if (keepFd_ >= 0) {
        environmentText_.push_back(std::string(kReadinessVariable) + "=" + std::to_string(keepFd_));
    }

    nullStream_[0] = options.standardInput == Stream::null;
    nullStream_[1] = options.standardOutput == Stream::null;
    nullStream_[2] = options.standardError == Stream::null;
    // Only standard output can be a pipe, and only with its end given.
    pipeWithoutEnd_ = options.standardInput == Stream::pipe ||
                      options.standardError == Stream::pipe ||
                      (options.standardOutput == Stream::pipe) != (outputFd_ >= 0);
    fileStream_[0] = options.standardInput == Stream::file;
    fileStream_[1] = options.standardOutput == Stream::file;
    fileStream_[2] = options.standardError == Stream::file;
    outputFile_ = options.outputFile.string();

    for (auto& text : argumentText_) {
        argv_.push_back(text.data());
    }
    argv_.push_back(nullptr);
    for (auto& text : environmentText_) {
        envp_.push_back(text.data());
    }
    envp_.push_back(nullptr);
    fdLimit_ = openFileLimit();
}

std::error_code ChildLauncher::validate() const {
    auto invalid = std::make_error_code(std::errc::invalid_argument);
    if (program_.empty() || program_.front() != '/' || hasNul(program_) || hasNul(workingFolder_)) {
        return invalid;
    }
    if (invalidEnvironment_ || pipeWithoutEnd_ ||
        std::any_of(argumentText_.begin(), argumentText_.end(), hasNul)) {
        return invalid;
    }
    const bool writesFile = fileStream_[1] || fileStream_[2];
    if (fileStream_[0] || writesFile != !outputFile_.empty() || hasNul(outputFile_)) {
        return invalid;
    }
    return {};
}

std::error_code ChildLauncher::launch(bool detached, pid_t& started) const {
    UniqueFd reportRead, reportWrite;
    if (auto error = openPipe(reportRead, reportWrite)) {
        return error;
    }

    // The child starts with every signal blocked, so no handler of the parent
    // runs in it before the dispositions are back to their defaults.
    sigset_t all, previous;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    pid_t child = ::fork();
    if (child == 0) {
        runChild(reportWrite.get(), detached);
    }
    int forkError = errno;
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (child < 0) {
        return {forkError, std::system_category()};
    }

    reportWrite.reset();
    ChildReports reports = readReports(reportRead.get());
    if (detached || reports.error != 0) {
        reapBlocking(child);
    }
    if (reports.error != 0) {
        return {reports.error, std::system_category()};
    }
    if (detached && reports.started <= 0) {
        return std::make_error_code(std::errc::no_child_process);
    }
    started = detached ? reports.started : child;
    return {};
}

void ChildLauncher::runChild(int reportFd, bool detached) const {
    resetSignalDispositions();
    if (ownSession_ && !detached) {
        ::setsid();
    }
    if (detached) {
        ::setsid();
        pid_t program = ::fork();
        if (program < 0) {
            failChild(reportFd, errno);
        }
        if (program > 0) {
            sendReport(reportFd, reportStarted, program);
            ::_exit(0);
        }
    }
    execProgram(reportFd);
}

void ChildLauncher::execProgram(int reportFd) const {
    if (!workingFolder_.empty() && ::chdir(workingFolder_.c_str()) != 0) {
        failChild(reportFd, errno);
    }
    if (nullStream_[0] || nullStream_[1] || nullStream_[2]) {
        int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        if (null < 0) {
            failChild(reportFd, errno);
        }
        for (int stream = 0; stream < 3; ++stream) {
            if (!nullStream_[stream]) {
                continue;
            }
            int result = null == stream ? ::fcntl(stream, F_SETFD, 0) : ::dup2(null, stream);
            if (result < 0) {
                failChild(reportFd, errno);
            }
        }
    }
    openFileStreams(reportFd);
    // The pipe's end never has a standard stream's number, so dup2 gives the
    // child a copy without close-on-exec.
    if (outputFd_ >= 0 && ::dup2(outputFd_, STDOUT_FILENO) < 0) {
        failChild(reportFd, errno);
    }
    markCloseOnExecFrom(3, fdLimit_);
    if (keepFd_ >= 0 && ::fcntl(keepFd_, F_SETFD, 0) != 0) {
        failChild(reportFd, errno);
    }
    if (handedFd_ > STDERR_FILENO && ::fcntl(handedFd_, F_SETFD, 0) != 0) {
        failChild(reportFd, errno);
    }
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(program_.c_str(), argv_.data(), envp_.data());
    failChild(reportFd, errno);
}

void ChildLauncher::openFileStreams(int reportFd) const {
    if (!fileStream_[1] && !fileStream_[2]) {
        return;
    }
    int file = ::open(outputFile_.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (file < 0) {
        failChild(reportFd, errno);
    }
    for (int stream = 1; stream < 3; ++stream) {
        if (!fileStream_[stream]) {
            continue;
        }
        int result = file == stream ? ::fcntl(stream, F_SETFD, 0) : ::dup2(file, stream);
        if (result < 0) {
            failChild(reportFd, errno);
        }
    }
}

} // namespace orvane::platform::process
