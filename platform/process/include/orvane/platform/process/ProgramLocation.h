#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace orvane::platform::process {

// The running program's own file, as an absolute path.
std::optional<std::filesystem::path> ownProgramPath();

// The folder of the running program; the place to find its sibling programs.
std::optional<std::filesystem::path> ownProgramFolder();

// Looks a bare program name up in PATH, as a shell would, and answers the
// absolute path of the first executable file. Names with a slash and empty
// or relative PATH entries are not searched, so the current folder never
// supplies a program.
std::optional<std::filesystem::path> findProgram(std::string_view name);

} // namespace orvane::platform::process
