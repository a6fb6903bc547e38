#include "orvane/launcher/ServerLauncher.h"

#include "orvane/launcher/JavaParameters.h"
#include "orvane/launcher/JavaRuntime.h"
#include "orvane/launcher/LaunchLog.h"
#include "orvane/launcher/ServerLayout.h"

#include <optional>
#include <orvane/platform/process/Process.h>
#include <orvane/platform/process/ProgramLocation.h>
#include <string>
#include <vestrel/DateTime.h>
#include <vestrel/TextEncoding.h>

namespace orvane::launcher {

namespace {

namespace process = orvane::platform::process;

// The folder of startup's own program file; nothing when its path cannot be
// read.
std::optional<std::string> getModuleDirectory() {
    const auto programPath = process::ownProgramPath();
    if (!programPath) {
        return std::nullopt;
    }
    return cutBeforeLastComponent(programPath->string());
}

void writeLog(const ServerLayout& layout, const std::string& javaProgram,
              const JavaParameters& parameters) {
    vestrel::DateTime now;
    now.setToNow();
    writeLaunchLog(layout.home, launchLogText(now, javaProgram, parameters.text()));
}

void startJava(const ServerLayout& layout, const std::string& javaProgram,
               const JavaParameters& parameters) {
    const auto program = resolveJavaProgram(javaProgram);
    if (!program) {
        return;
    }
    process::SpawnOptions options;
    options.workingFolder = layout.home;
    options.standardInput = process::Stream::null;
    options.standardOutput = process::Stream::null;
    options.standardError = process::Stream::null;
    process::startDetached(*program, parameters.arguments(), options);
}

} // namespace

void launchServer(const LaunchOptions& options) {
    if (!options.launches()) {
        return;
    }
    const auto programFolder = getModuleDirectory();
    if (!programFolder) {
        return;
    }
    const auto layout = ServerLayout::getServerHome(*programFolder);
    const auto parameters = JavaParameters::buildJavaParameters({
        .classPath = buildClassPath(layout.lib, listJarFiles(layout.lib)),
        .home = layout.home,
        .lib = layout.lib,
        .stop = options.stop,
    });
    const auto javaHome = vestrel::toNarrow(findJavaHome(), vestrel::kEncodingUtf8);
    const auto javaProgram = chooseJavaProgram(javaHome);
    if (options.echo) {
        writeLog(layout, javaProgram, parameters);
    }
    startJava(layout, javaProgram, parameters);
}

} // namespace orvane::launcher
