#include "orvane/jni/FileOpener.h"

#include "orvane/jni/ShortcutLink.h"
#include "vestrel/LocalizedError.h"
#include "vestrel/TextEncoding.h"

#include <cerrno>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace orvane::jni {
namespace {

// xdg-open normally returns once the program has started; a slower one is
// taken as started and reaped in the background.
constexpr int kOpenerDeadlineMs = 10000;

std::uint32_t resultOfExit(int status) {
    if (!WIFEXITED(status)) {
        return kOpenFailed;
    }
    switch (WEXITSTATUS(status)) {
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

// Waits for child until the deadline; nullopt when it is still running.
std::optional<int> waitWithDeadline(pid_t child) {
    int pidfd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    if (pidfd >= 0) {
        pollfd ready{pidfd, POLLIN, 0};
        int answer = 0;
        do {
            answer = poll(&ready, 1, kOpenerDeadlineMs);
        } while (answer < 0 && errno == EINTR);
        close(pidfd);
        if (answer == 0) {
            return std::nullopt;
        }
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1; // not an exit status: counts as a failure
        }
    }
    return status;
}

} // namespace

std::uint32_t XdgFileOpener::open(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        return kOpenFileNotFound;
    }
    std::string program = "xdg-open";
    // A relative path that starts with '-' would be read as an option.
    std::string argument = path.front() == '-' ? "./" + path : path;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
        return kOpenNoAssociation;
    }
    auto status = waitWithDeadline(child);
    if (!status) {
        std::thread([child] { waitpid(child, nullptr, 0); }).detach();
        return kOpenStarted;
    }
    return resultOfExit(*status);
}

std::uint32_t XdgFileOpener::openWith(const std::string&) {
    return kOpenNoAssociation;
}

vestrel::BaseError* openFile(const std::string& path, FileOpener& opener) {
    std::string file = path;
    std::string target;
    if (isShortcut(path) && resolveShortcut(path, target) == kShortcutResolved) {
        file = target;
    }
    std::uint32_t result = opener.open(file);
    if (result == kOpenNoAssociation) {
        result = opener.openWith(path);
    }
    if (result > 32) {
        return nullptr;
    }
    auto* error =
        new vestrel::LocalizedError(u"com.vestrel.orvane.fileagent.windows", u"errOpenFileFailed");
    error->setDefaultText(
        u"Unable to open the specified file. Shell function failed with an error code of " +
        vestrel::fromNarrow(std::to_string(result), vestrel::kEncodingAscii) + u".");
    return error;
}

} // namespace orvane::jni
