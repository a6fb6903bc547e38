#pragma once

// The user's data server as a process: the lock a start takes before it runs
// the server's Java runtime, which that runtime then holds for its whole life
// (the descriptor is handed down to it), and which names the runtime's
// process; and the files a server publishes for its clients, which one that
// was killed leaves behind.

#include "orvane/platform/runtime/UniqueFd.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace orvane::platform::process {

// The class the server's Java runtime runs, for a start and a stop alike;
// the launcher names it on the runtime's command line.
inline constexpr std::string_view kServerEntryClass = "org.apache.tomcat.startup.Tomcat";

// <runtime folder>/startup.lock; empty without a runtime folder.
std::filesystem::path serverStartLockFile();

// The start lock, taken without waiting: the descriptor that holds it
// (close-on-exec; a child it is handed to keeps the lock), or an invalid one
// when a start or a running server holds it (`busy` is then set) or the
// runtime folder cannot be used.
UniqueFd takeServerStartLock(bool* busy = nullptr);

// As takeServerStartLock, but while a stop is ending the server that holds
// the lock (a restart's stop and start run side by side), waits for it to let
// go, at most `wait`.
UniqueFd takeServerStartLockAfterStop(std::chrono::milliseconds wait, bool* busy = nullptr);

// Writes the server's process into the held lock's file.
bool nameServerProcess(int lockFd, pid_t server);

// The running server's process as the lock's file names it: none when it
// names no live process of this user that runs the server's entry class.
std::optional<pid_t> runningServerProcess();

// The mark of a stop: <runtime folder>/startup.stop, held shared by each
// stop's launcher from before it runs the stop's runtime, which then holds
// it for its life (the descriptor is handed down to it); invalid when the
// runtime folder cannot be used.
UniqueFd takeServerStopMark();

// The runtimes of the stops of this user's server that run (they hold its
// mark).
std::vector<pid_t> serverStopProcesses();
// Whether a stop runs: its mark is held.
bool serverStopRuns();

// The port the user's port file names now; none without one.
std::optional<std::uint16_t> publishedServerPort();

// Removes what a server that ended without cleaning up published for the
// port: the port file when it still names that port, and its secret in the
// runtime folder. A client that followed the files would otherwise send the
// secret to whoever takes the port next.
void removeServerFiles(std::uint16_t port);

} // namespace orvane::platform::process
