#pragma once

// Processes other than the children a Process handle owns: any process of
// this user as /proc shows it, and the descendants a program adopts when
// their parents end before them.

#include <chrono>
#include <filesystem>
#include <optional>
#include <sys/types.h>
#include <vector>

namespace orvane::platform::process {

// The program file the process runs; nothing when it has ended or belongs to
// someone else.
std::optional<std::filesystem::path> programOf(pid_t pid);

// Waits until the process has ended, at most timeout; true when it has (or
// never existed). Works for any process, not only for children; a child of
// this process that ended counts as ended before it is reaped.
bool waitForProcessEnd(pid_t pid, std::chrono::milliseconds timeout);

// Makes this process the parent of every descendant that loses its own
// parent (a program started detached by a program we started, for one), so
// that it can wait for them and end them. False when the system refuses.
bool adoptOrphanedDescendants();

// The processes whose parent is this one now.
std::vector<pid_t> childProcesses();

// Collects the exit status of every child that has ended. Only for programs
// that hold no Process handle across the call: the handle would lose its
// child's status.
void reapEndedChildren();

// Waits until no child is left, reaping them as they end, at most wait;
// then sends SIGTERM to those still running, waits at most grace, and sends
// SIGKILL to the rest. True when all had ended by themselves within wait.
bool endChildProcesses(std::chrono::milliseconds wait, std::chrono::milliseconds grace);

} // namespace orvane::platform::process
