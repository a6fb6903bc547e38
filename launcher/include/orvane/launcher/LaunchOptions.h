#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvane::launcher {

// What the command line asks of startup. Of -start and -stop the one that
// comes last wins; a start always writes the launch log, -echo adds it to a
// stop.
struct LaunchOptions {
    bool start = false;
    bool stop = false;
    bool echo = false;

    // True when there is a launch to run at all.
    bool launches() const { return start || stop; }

    bool operator==(const LaunchOptions&) const = default;
};

// Applies one token: -start, -stop and -echo in any case of letters; any
// other token is ignored.
void checkOption(std::string_view token, LaunchOptions& options);

// Splits the command-line text into tokens and applies each. A token is a "-"
// with the characters up to the next blank or "-"; text after a blank is
// ignored until the next "-", so words without a leading "-" do nothing.
LaunchOptions parseCommandLine(std::string_view commandLine);

// The command-line text of a program started with an argument vector: its
// arguments after the program name joined with single blanks.
std::string commandLineText(const std::vector<std::string>& arguments);

} // namespace orvane::launcher
