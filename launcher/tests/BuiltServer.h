#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace orvane::launcher::testing {

// The value of an environment variable that ctest sets for the test; throws
// when it is missing or empty, so a test run by hand says what it lacks.
std::string requiredVariable(const char* name);

// A loopback port that was free a moment ago (bound, read and closed).
std::uint16_t freeLoopbackPort();

// The libraries of the built server home (ORVANE_SERVER_HOME/lib).
std::filesystem::path builtServerLibraries();

// The Java runtime the build found (ORVANE_JAVA_EXECUTABLE), canonical.
std::filesystem::path builtJavaExecutable();

} // namespace orvane::launcher::testing
