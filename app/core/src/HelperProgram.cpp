#include "orvane/app/HelperProgram.h"

#include "orvane/app/DMUI_CError.h"

#include <orvane/platform/process/Process.h>
#include <orvane/platform/winmsg/Messaging.h>
#include <thread>

namespace orvane::app {
namespace {

constexpr int kHelperStartError = 32830;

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

} // namespace orvane::app
