#pragma once

#include <string>
#include <string_view>
#include <vector>
#include <vestrel/DateTime.h>

namespace orvane::launcher {

// The launch log's text: the local time as "YYYY-MM-DD  HH:MM:SS", three
// blanks and the Java program, a line feed, then the parameter text with no
// line end after it. Texts are written as UTF-8.
std::string launchLogText(const vestrel::DateTime& time, std::string_view javaProgram,
                          std::string_view parameterText);

// The launch log of a launch that went wrong, so that a user can see why
// (startup itself reports nothing): the text of a logged launch (every start,
// a stop with -echo), or otherwise only the local time, then one line "startup: <problem>" per
// problem.
std::string launchProblemsText(const vestrel::DateTime& time, std::string_view echoText,
                               const std::vector<std::string>& problems);

// folder + "/startup.log"; the folder is the user's state folder.
std::string launchLogPath(const std::string& folder);

// Replaces the launch log in folder with text, a file only its user can read
// (mode 0600). The folder is not created: when it is missing, the log is a
// link or a file that others could read, or it cannot be written, false and
// nothing is written.
bool writeLaunchLog(const std::string& folder, std::string_view text);

// folder + "/standin.out": what the server's Java runtime itself writes (that
// it ran out of memory, a crash, a start it refused), which the server's own
// log cannot hold.
std::string serverOutputPath(const std::string& folder);

// Begins the server output file of a start in folder: the last one is kept
// as standin.out.1, and a new empty file that only its user can read takes
// its place. Beside a server that runs (serverRuns), whose runtime still
// writes there, nothing is moved or cut: the start's runtime, which ends
// at once, adds to that file. Answers its path, or empty when the folder is
// missing or the file cannot be made or is not the user's alone; the
// runtime's output then goes nowhere.
std::string beginServerOutput(const std::string& folder, bool serverRuns);

} // namespace orvane::launcher
