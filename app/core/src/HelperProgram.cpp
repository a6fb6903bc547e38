#include "orvane/app/HelperProgram.h"

#include "orvane/app/DMUI_CError.h"

#include <algorithm>
#include <csignal>
#include <orvane/platform/process/Process.h>
#include <orvane/platform/process/ProcessTable.h>
#include <orvane/platform/process/ServerProcess.h>
#include <orvane/platform/winmsg/Messaging.h>
#include <thread>
#include <vector>

namespace orvane::app {
namespace {

constexpr int kHelperStartError = 32830;
// After SIGKILL only the kernel's tearing down is left.
constexpr std::chrono::milliseconds kKilledWait{5000};
// What the server and its stops get after SIGTERM, all together.
constexpr std::chrono::milliseconds kServerEndGrace{2000};

// The server (as the start lock names it) and the stops of it still
// running: SIGTERM, then SIGKILL to what has not ended within the grace. A
// killed server cleans nothing up; its published files go too.
void endServerProcesses() {
    namespace process = platform::process;
    std::vector<pid_t> left = process::serverStopProcesses();
    const auto server = process::runningServerProcess();
    const auto port = process::publishedServerPort();
    if (server) {
        left.push_back(*server);
    }
    for (const pid_t pid : left) {
        ::kill(pid, SIGTERM);
    }
    const auto deadline = std::chrono::steady_clock::now() + kServerEndGrace;
    for (const pid_t pid : left) {
        const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (!process::waitForProcessEnd(pid, std::max(rest, std::chrono::milliseconds(0)))) {
            ::kill(pid, SIGKILL);
            (void)process::waitForProcessEnd(pid, kKilledWait);
        }
    }
    if (server && port) {
        process::removeServerFiles(*port);
    }
}

} // namespace

HelperStartHooks HelperStartHooks::system() {
    HelperStartHooks hooks;
    hooks.helperWindowExists = [] { return platform::winmsg::findWindow(kHelperWindowClass) != 0; };
    hooks.startProgram = [](const std::filesystem::path& program) {
        platform::process::SpawnOptions options;
        options.standardInput = platform::process::Stream::null;
        return platform::process::startDetached(program, {}, options);
    };
    hooks.pause = [](std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); };
    return hooks;
}

vestrel::BaseError* startHelperProgram(const std::filesystem::path& programFolder,
                                       const HelperStartHooks& hooks) {
    if (hooks.helperWindowExists()) {
        return nullptr;
    }
    if (hooks.startProgram(programFolder / kHelperProgramName)) {
        auto* error = new DMUI_CError(kHelperStartError);
        error->setSeverity(vestrel::kSeverityFatal);
        return error;
    }
    hooks.pause(kHelperStartPause);
    return nullptr;
}

HelperEndHooks HelperEndHooks::system() {
    HelperEndHooks hooks;
    hooks.helperProcess = [] {
        return platform::winmsg::windowProcessId(platform::winmsg::findWindow(kHelperWindowClass));
    };
    hooks.programName = [](std::uint32_t process) {
        const auto program = platform::process::programOf(static_cast<pid_t>(process));
        return program ? program->filename().string() : std::string();
    };
    hooks.signal = [](std::uint32_t process, int signal) {
        ::kill(static_cast<pid_t>(process), signal);
    };
    hooks.waitForEnd = [](std::uint32_t process, std::chrono::milliseconds timeout) {
        return platform::process::waitForProcessEnd(static_cast<pid_t>(process), timeout);
    };
    hooks.stopServer = endServerProcesses;
    return hooks;
}

void endHelperProgram(const HelperEndHooks& hooks) {
    const std::uint32_t helper = hooks.helperProcess();
    if (helper == 0 || hooks.programName(helper) != kHelperProgramName) {
        return;
    }
    hooks.signal(helper, SIGTERM);
    if (!hooks.waitForEnd(helper, kHelperEndWait)) {
        hooks.signal(helper, SIGKILL);
        (void)hooks.waitForEnd(helper, kKilledWait);
        // The helper never stopped the server: ending the program does not
        // depend on it.
        if (hooks.stopServer) {
            hooks.stopServer();
        }
    }
}

} // namespace orvane::app
