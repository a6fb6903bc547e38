#pragma once

#include <chrono>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace orvane::platform::process {

// Without pidfds (old kernels) waits fall back to looking again in short slices.
inline constexpr std::chrono::milliseconds kPollSlice{10};
// After SIGKILL only the kernel's tearing down is left to wait for.
inline constexpr std::chrono::seconds kKilledDeadline{30};

// A descriptor that becomes readable when the process ends; -1 with errno set
// when there is none (no such process, or a kernel without pidfds).
inline int openExitFd(pid_t pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

} // namespace orvane::platform::process
