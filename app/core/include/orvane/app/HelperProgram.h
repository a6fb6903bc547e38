#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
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

} // namespace orvane::app
