#pragma once

#include "orvane/platform/process/SpawnOptions.h"

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <system_error>
#include <vector>

namespace orvane::platform::process {

// Everything the forked child needs, prepared before the fork so that the
// child runs only async-signal-safe calls up to execve.
class ChildLauncher {
public:
    // keepFd is a descriptor the child inherits under its own number (-1: none);
    // outputFd becomes its standard output when that is a pipe (-1: none).
    ChildLauncher(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                  const SpawnOptions& options, int keepFd, int outputFd = -1);

    // Invalid program path or argument text, found before anything starts.
    std::error_code validate() const;

    // Starts the child and returns once it runs the program (or failed to).
    // detached: through an intermediate child that is reaped here, the
    // program in a session of its own; started is then the program's id.
    std::error_code launch(bool detached, pid_t& started) const;

private:
    [[noreturn]] void runChild(int reportFd, bool detached) const;
    [[noreturn]] void execProgram(int reportFd) const;
    void openFileStreams(int reportFd) const;

    std::string program_;
    std::vector<std::string> argumentText_;
    std::vector<std::string> environmentText_;
    std::vector<char*> argv_;
    std::vector<char*> envp_;
    std::string workingFolder_;
    bool nullStream_[3] = {false, false, false};
    bool fileStream_[3] = {false, false, false};
    std::string outputFile_;
    int keepFd_ = -1;
    int handedFd_ = -1;
    int outputFd_ = -1;
    bool pipeWithoutEnd_ = false;
    bool ownSession_ = false;
    int fdLimit_ = 0;
    bool invalidEnvironment_ = false;
};

} // namespace orvane::platform::process
