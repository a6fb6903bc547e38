#include "orvane/jni/recentfiles/XdgFileOpener.h"

#include "orvane/platform/process/Process.h"
#include "orvane/platform/process/ProgramLocation.h"
#include "orvane/platform/process/UserProgram.h"

#include <chrono>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <utility>

namespace orvane::jni {
namespace {

namespace process = orvane::platform::process;

// xdg-open normally returns once the program has started; a slower one is
// taken as started and reaped in the background.
constexpr std::chrono::milliseconds kOpenerDeadline{10000};

std::uint32_t resultOfExit(const process::ExitStatus& status) {
    if (status.signalled) {
        return kOpenFailed;
    }
    switch (status.code) {
    case 0:
        return kOpenStarted;
    case 2:
        return kOpenFileNotFound;
    case 3: // no tool to open the file with
    case 4: // the tool found nothing to open it with
        return kOpenNoAssociation;
    default:
        return kOpenFailed;
    }
}

} // namespace

std::uint32_t XdgFileOpener::open(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        return kOpenFileNotFound;
    }
    auto program = process::findProgram("xdg-open");
    if (!program) {
        return kOpenNoAssociation;
    }
    // A relative path that starts with '-' would be read as an option.
    std::string argument = path.front() == '-' ? "./" + path : path;
    // The user's own program: xdg-open stays a child only so that its exit
    // code tells whether anything could open the file; in a session of its
    // own, what it starts outlives the data server and the watcher.
    process::Process opener;
    if (process::Process::spawn(*program, {argument}, process::userProgramOptions(), opener)) {
        return kOpenNoAssociation;
    }
    auto status = opener.waitFor(kOpenerDeadline);
    if (!status) {
        std::thread([running = std::move(opener)]() mutable { running.wait(); }).detach();
        return kOpenStarted;
    }
    return resultOfExit(*status);
}

std::uint32_t XdgFileOpener::openWith(const std::string&) {
    return kOpenNoAssociation;
}

} // namespace orvane::jni
