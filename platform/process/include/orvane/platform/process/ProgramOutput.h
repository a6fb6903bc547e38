#pragma once

#include "orvane/platform/process/Process.h"
#include "orvane/platform/process/SpawnOptions.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace orvane::platform::process {

// What a program wrote on its standard output before it ended, and how it
// ended.
struct ProgramOutput {
    std::string text; // at most the limit asked for; the rest is read and dropped
    ExitStatus status;
};

// Runs program (an absolute path, as Process::spawn takes it) to its end and
// collects its standard output; options.standardOutput is ignored. A program
// that has not ended, or not closed its output, within patience is ended
// (Process::terminate) and answered with std::errc::timed_out; a program
// that cannot be started with the error Process::spawn gives.
std::error_code runForOutput(const std::filesystem::path& program,
                             const std::vector<std::string>& arguments, SpawnOptions options,
                             std::chrono::milliseconds patience, std::size_t limit,
                             ProgramOutput& out);

} // namespace orvane::platform::process
