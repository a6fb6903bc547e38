// startup: starts or stops the data server's servlet container and exits at
// once. Its callers never learn the outcome, so the exit code is always 0.

#include <orvane/launcher/LaunchOptions.h>
#include <orvane/launcher/ServerLauncher.h>
#include <string>
#include <sys/stat.h>
#include <vector>

int main(int argc, char** argv) {
    using namespace orvane::launcher;
    // What the server writes (its store, its logs, the class archive) is the
    // user's alone from its first byte; the runtime inherits this.
    ::umask(077);
    try {
        const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
        launchServer(parseCommandLine(commandLineText(arguments)));
    } catch (...) {
        // Nothing to report to: a failed launch leaves the run without effect.
    }
    return 0;
}
