#include "orvane/launcher/LaunchLog.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::launcher {

namespace {

std::string timeStamp(const vestrel::DateTime& time) {
    char stamp[64];
    std::snprintf(stamp, sizeof(stamp), "%d-%02d-%02d  %02d:%02d:%02d", time.year, time.month,
                  time.day, time.hour, time.minute, time.second);
    return stamp;
}

} // namespace

std::string launchLogText(const vestrel::DateTime& time, std::string_view javaProgram,
                          std::string_view parameterText) {
    std::string text = timeStamp(time);
    text += "   ";
    text += javaProgram;
    text += '\n';
    text += parameterText;
    return text;
}

std::string launchProblemsText(const vestrel::DateTime& time, std::string_view echoText,
                               const std::vector<std::string>& problems) {
    std::string text = echoText.empty() ? timeStamp(time) : std::string(echoText);
    text += '\n';
    for (const auto& problem : problems) {
        text += "startup: " + problem + "\n";
    }
    return text;
}

std::string launchLogPath(const std::string& folder) {
    return folder + "/startup.log";
}

bool writeLaunchLog(const std::string& folder, std::string_view text) {
    if (folder.empty()) {
        return false;
    }
    // Never through a link, and never into a file that others could read.
    const int fd =
        ::open(launchLogPath(folder).c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    bool written = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
                   (info.st_mode & 077) == 0 && ::ftruncate(fd, 0) == 0;
    for (std::size_t done = 0; written && done < text.size();) {
        const ssize_t count = ::write(fd, text.data() + done, text.size() - done);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        written = count > 0;
        done += written ? static_cast<std::size_t>(count) : 0;
    }
    return ::close(fd) == 0 && written;
}

std::string serverOutputPath(const std::string& folder) {
    return folder + "/standin.out";
}

std::string beginServerOutput(const std::string& folder, bool serverRuns) {
    if (folder.empty()) {
        return {};
    }
    const std::string path = serverOutputPath(folder);
    // A rename moves a link itself, never what it names.
    if (!serverRuns && ::rename(path.c_str(), (path + ".1").c_str()) != 0 && errno != ENOENT) {
        return {};
    }
    const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (serverRuns ? 0 : O_EXCL);
    const int fd = ::open(path.c_str(), flags, 0600);
    if (fd < 0) {
        return {};
    }
    struct stat info {};
    const bool own = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                     info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
    return ::close(fd) == 0 && own ? path : std::string();
}

} // namespace orvane::launcher
