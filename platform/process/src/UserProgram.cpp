#include "orvane/platform/process/UserProgram.h"

#include "orvane/platform/process/Process.h"
#include "orvane/platform/runtime/UserFolders.h"

namespace orvane::platform::process {

SpawnOptions userProgramOptions() {
    SpawnOptions options;
    // Its file dialogs start where the user's own files are, not in the
    // folder of whatever process of the system started it.
    options.workingFolder = homeFolder();
    options.variablePrefixesLeftOut = {kSystemVariablePrefix};
    options.standardInput = Stream::null;
    options.standardOutput = Stream::null;
    options.standardError = Stream::null;
    options.ownSession = true;
    return options;
}

std::error_code startUserProgram(const std::filesystem::path& program,
                                 const std::vector<std::string>& arguments) {
    return startDetached(program, arguments, userProgramOptions());
}

} // namespace orvane::platform::process
