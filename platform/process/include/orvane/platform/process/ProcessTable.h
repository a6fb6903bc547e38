#pragma once

// Processes other than the children a Process handle owns: any process of
// this user as /proc shows it, and the descendants a program adopts when
// their parents end before them.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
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

// The arguments the process was started with, its program name first; empty
// when it has ended or belongs to someone else.
std::vector<std::string> commandLineOf(pid_t pid);

// The processes whose parent is this one now.
std::vector<pid_t> childProcesses();

// Whether a process of this user runs the program file. At most `budget`
// processes are looked at, for at most `time`: a table larger or slower
// than that answers false rather than keep the caller waiting.
bool userRunsProgram(const std::filesystem::path& program, std::size_t budget,
                     std::chrono::milliseconds time);

// Which of the children a program may wait for and end: those it started,
// never a process it merely adopted.
using ChildFilter = std::function<bool(pid_t)>;

// Collects the exit status of every child that has ended. Only for programs
// that hold no Process handle across the call: the handle would lose its
// child's status.
void reapEndedChildren();

// Waits until no child that `ours` accepts is left, reaping every child as
// it ends, at most wait; then sends SIGTERM to those of them still running,
// waits at most grace, and sends SIGKILL to the rest. The other children are
// never signalled nor waited for. True when all had ended by themselves
// within wait.
bool endChildProcesses(std::chrono::milliseconds wait, std::chrono::milliseconds grace,
                       const ChildFilter& ours);

} // namespace orvane::platform::process
