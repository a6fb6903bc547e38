// startup: starts or stops the data server's servlet container and exits at
// once. Its callers never learn the outcome, so the exit code is always 0.

#include <orvane/launcher/LaunchOptions.h>
#include <orvane/launcher/ServerLauncher.h>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using namespace orvane::launcher;
    try {
        const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
        launchServer(parseCommandLine(commandLineText(arguments)));
    } catch (...) {
        // Nothing to report to: a failed launch leaves the run without effect.
    }
    return 0;
}
