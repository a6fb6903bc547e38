#pragma once

#include "orvane/platform/process/SpawnOptions.h"
#include "orvane/platform/runtime/UniqueFd.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <system_error>
#include <vector>

namespace orvane::platform::process {

// How a child ended.
struct ExitStatus {
    bool signalled = false; // ended by a signal rather than by exiting
    int code = 0;           // the exit code, or the signal number when signalled

    bool operator==(const ExitStatus&) const = default;
};

enum class IdleResult {
    idle,        // the child signalled that its message loop went idle
    timedOut,    // the deadline passed first
    exited,      // the child ended without signalling
    unavailable, // the child was not started with a readiness signal, or was reaped
};

// A child process started with an argument vector (never through a shell).
// The handle owns the child until it is reaped: a child still running when
// its handle goes away is killed and reaped, so that no zombie and no orphan
// is left behind. A program meant to outlive its starter is started with
// startDetached instead.
class Process {
public:
    static constexpr std::chrono::milliseconds kDefaultGrace{2000};

    Process() = default;
    ~Process();
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Starts program (an absolute path) with arguments after argv[0], which is
    // the program path. A program that cannot be run (missing, not
    // executable, bad working folder) is reported here with its errno value.
    // Only standard output may be Stream::pipe; a pipe elsewhere is invalid.
    static std::error_code spawn(const std::filesystem::path& program,
                                 const std::vector<std::string>& arguments,
                                 const SpawnOptions& options, Process& started);

    pid_t id() const { return pid_; }
    // Started and not yet reaped.
    bool running() const { return pid_ > 0 && !status_; }
    // How the child ended, once it was reaped.
    std::optional<ExitStatus> exitStatus() const { return status_; }
    // The read end of the child's standard output when that is a pipe; the
    // caller then owns it (a second call gives nothing).
    UniqueFd takeStandardOutput() { return std::move(output_); }

    // Blocks until the child ends.
    ExitStatus wait();
    // Waits at most timeout; nothing when the child still runs then.
    std::optional<ExitStatus> waitFor(std::chrono::milliseconds timeout);
    // Waits at most timeout for the child's first idle signal (see
    // orvane::platform::ReadinessSignal).
    IdleResult waitUntilIdle(std::chrono::milliseconds timeout);
    // Sends SIGTERM, waits up to grace, then sends SIGKILL; the child is reaped
    // in every case.
    ExitStatus terminate(std::chrono::milliseconds grace = kDefaultGrace);

private:
    void reset() noexcept;
    bool reapIfEnded();
    void waitForEvent(int readinessFd, std::chrono::steady_clock::time_point deadline);
    bool takeReadiness();
    void killAndReap() noexcept;

    pid_t pid_ = -1;
    UniqueFd exitFd_;      // pidfd of the child, readable once it ended
    UniqueFd readinessFd_; // read end of the readiness pipe
    UniqueFd output_;      // read end of the standard output pipe
    bool readinessExpected_ = false;
    bool idleSeen_ = false;
    std::optional<ExitStatus> status_;
};

// Starts program so that it runs on its own, in a session of its own: the
// intermediate child is reaped before this returns and the program itself is
// adopted by init, so the caller is left with no zombie to collect. startedId
// receives the program's process id.
std::error_code startDetached(const std::filesystem::path& program,
                              const std::vector<std::string>& arguments,
                              const SpawnOptions& options, pid_t* startedId = nullptr);

} // namespace orvane::platform::process
