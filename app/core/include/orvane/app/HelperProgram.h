#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vestrel/BaseError.h>

namespace orvane::app {

// The desktop helper: the program "orvhelper" in the main program's folder,
// whose window class is "OrvaneOSWatcher".
inline constexpr char kHelperProgramName[] = "orvhelper";
inline constexpr char kHelperWindowClass[] = "OrvaneOSWatcher";
inline constexpr std::chrono::milliseconds kHelperStartPause{2000};

// What starting the helper needs of the system; tests put fakes in place.
struct HelperStartHooks {
    std::function<bool()> helperWindowExists;
    // Starts the program (an absolute path) with no arguments.
    std::function<std::error_code(const std::filesystem::path&)> startProgram;
    std::function<void(std::chrono::milliseconds)> pause;

    // A window lookup in the message layer, a detached start without a
    // shell, and a real pause.
    static HelperStartHooks system();
};

// Starts the helper unless its window exists; after a start, pauses 2
// seconds so it can come up. A failed start is error 32830 ("Unable to
// start Orvane Helper application. Please reinstall Orvane.") with severity
// Fatal, which the caller reports.
vestrel::BaseError* startHelperProgram(const std::filesystem::path& programFolder,
                                       const HelperStartHooks& hooks);

// How long the helper may take to end: it stops the data server first and
// waits for it. A helper that has not ended by then (stopped, or hung) is
// killed and the program stops the server itself, so that the whole system
// has ended within a few seconds more.
inline constexpr std::chrono::milliseconds kHelperEndWait{6'000};

// What ending the helper needs of the system; tests put fakes in place.
struct HelperEndHooks {
    // The process that owns the helper's window; 0 when there is none.
    std::function<std::uint32_t()> helperProcess;
    // The file name of the program a process runs; empty once it ended.
    std::function<std::string(std::uint32_t process)> programName;
    std::function<void(std::uint32_t process, int signal)> signal;
    // True once the process has ended, false when it still runs at timeout.
    std::function<bool(std::uint32_t process, std::chrono::milliseconds timeout)> waitForEnd;
    // Ends the data server and its stops that the killed helper left.
    std::function<void()> stopServer;

    // The window's process in the message layer, /proc, kill and pidfds.
    static HelperEndHooks system();
};

// Ends the helper at the main program's end, after the main window is gone:
// SIGTERM to the process behind the window "OrvaneOSWatcher" when it runs
// the helper program (a window of that class in any other program is not
// ours to end), then waits until it has ended, which includes its stopping
// the data server; at kHelperEndWait it is killed. No helper: nothing to wait
// for.
void endHelperProgram(const HelperEndHooks& hooks);

} // namespace orvane::app
