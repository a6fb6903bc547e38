#include "orvane/focus/ForeturnRunner.h"

#include <cstdlib>
#include <orvane/platform/process/ProgramLocation.h>

namespace orvane::focus {

namespace process = platform::process;

std::optional<std::filesystem::path> foreturnBesideProgram() {
    if (const char* named = std::getenv(kProgramFolderVariable); named != nullptr) {
        const std::filesystem::path program = std::filesystem::path(named) / kForeturnProgramName;
        std::error_code error;
        if (program.is_absolute() && std::filesystem::is_regular_file(program, error)) {
            return program;
        }
    }
    auto folder = process::ownProgramFolder();
    if (!folder) {
        return std::nullopt;
    }
    return *folder / kForeturnProgramName;
}

std::optional<process::ExitStatus> runForeturn(const std::filesystem::path& program) {
    process::SpawnOptions options;
    options.standardInput = process::Stream::null;
    options.standardOutput = process::Stream::null;
    options.standardError = process::Stream::null;
    options.readinessSignal = true;
    process::Process child;
    if (process::Process::spawn(program, {}, options, child)) {
        return std::nullopt;
    }
    // Whether it became idle, timed out or ended already, it is ended now.
    (void)child.waitUntilIdle(kIdleWait);
    return child.terminate(kEndGrace);
}

} // namespace orvane::focus
