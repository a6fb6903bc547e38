#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace orvane::platform::process {

// Where one of a child's standard streams goes.
enum class Stream {
    inherit, // the parent's own stream
    null,    // /dev/null
    pipe,    // a pipe whose other end the parent reads (standard output of a
             // Process only: Process::takeStandardOutput)
    file,    // appended to SpawnOptions::outputFile, which must exist
             // (standard output and error only)
};

struct SpawnOptions {
    // Folder the child starts in; empty keeps the parent's.
    std::filesystem::path workingFolder;
    // Variables added to the parent's environment; a name the parent already
    // has is replaced.
    std::vector<std::pair<std::string, std::string>> environment;
    // Name prefixes of the parent's variables that the child does not get.
    std::vector<std::string> variablePrefixesLeftOut;
    Stream standardInput = Stream::inherit;
    Stream standardOutput = Stream::inherit;
    Stream standardError = Stream::inherit;
    // The file of the streams that are Stream::file; a symbolic link there
    // makes the start fail.
    std::filesystem::path outputFile;
    // Hands the child the write end of a readiness pipe (its number in
    // ORVANE_IDLE_FD) so that Process::waitUntilIdle can wait for it. Only for
    // processes waited on; a detached start ignores it.
    bool readinessSignal = false;
    // A descriptor of the parent (above the standard streams) that the
    // program gets under the same number, as a lock it is to hold for its
    // life; -1: none. Every other descriptor is closed on exec.
    int handedDescriptor = -1;
    // Starts the child in a session of its own, apart from its starter's
    // terminal, session and process group. A detached start always does.
    bool ownSession = false;
};

} // namespace orvane::platform::process
