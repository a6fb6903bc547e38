#pragma once

// Programs the user opens through the system (the viewer the desktop chooses
// for a file, an attachment or a message) are the user's, not the system's:
// they must outlive every process of the system, and must not inherit what
// the system runs with.

#include "orvane/platform/process/SpawnOptions.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace orvane::platform::process {

// The prefix of the system's own environment variables.
inline constexpr const char* kSystemVariablePrefix = "ORVANE_";

// Starts such a program as the user would: in a session of its own, in the
// user's home folder, without the system's own variables, its standard
// streams on /dev/null. The caller may wait for it (to learn whether it
// could open the item); it still ends with no process of the system.
SpawnOptions userProgramOptions();

// Starts such a program detached (a double fork: it is nobody's child here).
std::error_code startUserProgram(const std::filesystem::path& program,
                                 const std::vector<std::string>& arguments);

} // namespace orvane::platform::process
