#pragma once

#include "orvane/launcher/JavaHomeFinder.h"

#include <optional>
#include <string>

namespace orvane::launcher {

// The registry key under which each installed Java runtime has a subkey named
// by its version, holding the value "JavaHome".
inline constexpr std::u16string_view javaRuntimeKey =
    u"SOFTWARE\\JavaSoft\\Java Runtime Environment";

// The program name started when no Java home supplies one; it is looked up in
// PATH when started.
inline constexpr const char* defaultJavaProgram = "java";

// Searches the Java runtimes of HKEY_LOCAL_MACHINE and, when that gives no
// Java home, those of HKEY_CURRENT_USER, in the hive folders that the
// registry layer is set up with. Empty when none qualifies.
std::u16string findJavaHome(const JavaVersions& versions = {});

// javaHome + "/bin/java" when javaHome is absolute and that is an executable
// file, else "java".
std::string chooseJavaProgram(const std::string& javaHome);

// The file to start for a Java program: a path as it is, a bare name from
// PATH (whose empty and relative entries are never searched).
std::optional<std::string> resolveJavaProgram(const std::string& javaProgram);

// The feature release that a Java version names: its first number, or the
// one after "1." in the old scheme ("25" of "25.0.3", "8" of "1.8.0_402").
// Nothing when the version does not start with a number, or "1." with none.
std::optional<int> javaFeatureRelease(std::u16string_view version);

// The feature release of the runtime a java program file belongs to, from
// the release file of its home: the folder above the bin folder that holds
// the program once every link is followed (/usr/bin/java leads to the
// runtime the system's alternatives choose). Nothing when there is none.
std::optional<int> runtimeFeatureRelease(const std::string& javaProgramFile);

} // namespace orvane::launcher
