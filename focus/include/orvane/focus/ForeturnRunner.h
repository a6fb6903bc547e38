#pragma once

// The starter's half of the focus switcher: start foreturn, wait until its
// window is up and idle, and end it again. While it runs it takes the
// foreground; once it has ended, its starter may bring a window to the front.

#include <chrono>
#include <filesystem>
#include <optional>
#include <orvane/platform/process/Process.h>
#include <string_view>

namespace orvane::focus {

// The window class foreturn creates; a second copy ends at once when a window
// of this class exists.
inline constexpr std::string_view kForeturnWindowClass = "OrvaneForeturn";
inline constexpr std::string_view kForeturnProgramName = "foreturn";

// How long a starter waits for foreturn to become idle, and how long foreturn
// gets to end on SIGTERM before it is killed.
inline constexpr std::chrono::milliseconds kIdleWait{5000};
inline constexpr std::chrono::milliseconds kEndGrace{1000};

// The folder the system was started from, which holds its programs: orvhelper
// names it for everything it starts (the launcher and the data server, in
// whose Java runtime the crawler runs and whose own program is java).
inline constexpr const char* kProgramFolderVariable = "ORVANE_PROGRAM_DIR";

// foreturn in the system's program folder (kProgramFolderVariable, when it
// names an absolute folder holding foreturn), else in the folder of the
// running program, where the build and the installation put it beside the
// watcher; nothing when neither is known.
std::optional<std::filesystem::path> foreturnBesideProgram();

// Starts the program (an absolute path, no arguments), waits at most
// kIdleWait for it to become idle, then ends it and reaps it, so no process
// and no zombie is left. Nothing when it could not be started; otherwise how
// it ended (exit code 0 for a foreturn that ended on SIGTERM).
std::optional<platform::process::ExitStatus> runForeturn(const std::filesystem::path& program);

} // namespace orvane::focus
