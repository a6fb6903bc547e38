#include "orvane/jni/recentfiles/RecentShortcuts.h"

#include "orvane/jni/recentfiles/ShortcutLink.h"
#include "vestrel/LocalizedError.h"
#include "vestrel/TextEncoding.h"

#include <cstdio>
#include <dirent.h>
#include <filesystem>
#include <memory>
#include <orvane/platform/shell/RecentlyUsed.h>
#include <strings.h>
#include <sys/stat.h>

namespace orvane::jni {
namespace {

struct DirectoryCloser {
    void operator()(DIR* directory) const { closedir(directory); }
};

bool endsWithIgnoringCase(const std::string& text, const char* suffix, std::size_t length) {
    return text.size() >= length && strcasecmp(text.c_str() + text.size() - length, suffix) == 0;
}

bool exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

bool isLater(const timespec& time, const timespec& threshold) {
    return time.tv_sec > threshold.tv_sec ||
           (time.tv_sec == threshold.tv_sec && time.tv_nsec > threshold.tv_nsec);
}

// Whether path is folder itself or lies below it, compared component by
// component.
bool isInside(const std::string& path, const std::string& folder) {
    if (path.compare(0, folder.size(), folder) != 0) {
        return false;
    }
    return path.size() == folder.size() || folder.back() == '/' || path[folder.size()] == '/';
}

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 1 && isLeapYear(year) ? 29 : kDays[month];
}

// Whether text is well-formed UTF-8. A name that is not cannot reach Java as
// the same bytes, so it would name no file there.
bool isUtf8(const std::string& text) {
    for (std::size_t position = 0; position < text.size();) {
        const std::size_t start = position;
        const char32_t c = vestrel::decodeUtf8Char(text, position);
        const bool replacement = c == 0xFFFD && text.compare(start, 3, "\xEF\xBF\xBD") != 0;
        if (replacement || (c >= 0xD800 && c <= 0xDFFF)) {
            return false;
        }
    }
    return true;
}

// Shortcuts and targets go to Java as UTF-16 text; one that cannot is left
// out, and said so on the server's error output with its bytes escaped.
bool reachesJava(const std::string& shortcut, const std::string& target) {
    for (const std::string* path : {&shortcut, &target}) {
        if (isUtf8(*path)) {
            continue;
        }
        std::string shown;
        for (unsigned char c : *path) {
            if (c >= 0x20 && c < 0x7F) {
                shown += static_cast<char>(c);
                continue;
            }
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            shown += escaped;
        }
        std::fprintf(stderr, "Backtrail: skipped %s: not valid UTF-8\n", shown.c_str());
        return false;
    }
    return true;
}

vestrel::BaseError* scanFailed() {
    return new vestrel::LocalizedError(u"com.vestrel.orvane.outlookagent",
                                       u"errUnknownException_GetRecentFilesByPath");
}

} // namespace

std::vector<std::string> RecentShortcuts::listShortcuts(const std::string& folder) {
    std::vector<std::string> shortcuts;
    std::unique_ptr<DIR, DirectoryCloser> directory(opendir(folder.c_str()));
    if (!directory) {
        return shortcuts;
    }
    while (dirent* entry = readdir(directory.get())) {
        std::string name = entry->d_name;
        if (endsWithIgnoringCase(name, ".lnk", 4)) {
            shortcuts.push_back(folder + name);
        }
    }
    return shortcuts;
}

bool RecentShortcuts::isReportableTarget(const std::string& target) {
    return !target.empty() && !endsWithIgnoringCase(target, ".exe", 4) &&
           !endsWithIgnoringCase(target, ".dll", 4);
}

bool RecentShortcuts::isExcludedTarget(const std::string& target) const {
    if (!exists(target)) {
        return true;
    }
    auto local = folders_.localAppDataFolder();
    if (!local) {
        return false;
    }
    std::string folder = std::filesystem::path(*local).lexically_normal().string();
    while (!folder.empty() && folder.back() == '/') {
        folder.pop_back();
    }
    std::size_t slash = folder.rfind('/');
    if (slash == std::string::npos || slash == 0) {
        return false;
    }
    return isInside(target, folder.substr(0, slash));
}

vestrel::BaseError* RecentShortcuts::readRecentlyUsed(const std::optional<timespec>& threshold,
                                                      const FileReport& report) const {
    const auto list = folders_.recentlyUsedList();
    if (!list) {
        return nullptr;
    }
    try {
        const platform::shell::RecentlyUsedFile recentlyUsed(*list);
        for (const auto& file : recentlyUsed.files()) {
            // The list keeps whole seconds.
            if (threshold && file.modified <= threshold->tv_sec) {
                continue;
            }
            if (!isReportableTarget(file.path) || isExcludedTarget(file.path) ||
                !reachesJava(*list, file.path)) {
                continue;
            }
            report(*list, file.path);
        }
    } catch (const JavaCallbackFailed&) {
        throw;
    } catch (...) {
        return scanFailed();
    }
    return nullptr;
}

void RecentShortcuts::reportBacktrail(const FolderReport& report) const {
    readRecentlyUsed(std::nullopt, [&](const std::string&, const std::string& target) {
        report(target.substr(0, target.rfind('/') + 1));
    });
    auto recent = folders_.recentFolder();
    auto office = folders_.officeRecentFolder();
    if (!recent || !office) {
        return;
    }
    auto userShortcuts = listShortcuts(*recent);
    auto officeShortcuts = listShortcuts(*office);
    if (userShortcuts.empty() || officeShortcuts.empty()) {
        return;
    }
    for (const auto* shortcuts : {&userShortcuts, &officeShortcuts}) {
        for (const auto& shortcut : *shortcuts) {
            std::string target;
            if (resolveShortcut(shortcut, target) != kShortcutResolved ||
                isExcludedTarget(target) || !isReportableTarget(target) ||
                !reachesJava(shortcut, target)) {
                continue;
            }
            std::size_t slash = target.rfind('/');
            if (slash == std::string::npos) {
                continue;
            }
            report(target.substr(0, slash + 1));
        }
    }
}

vestrel::BaseError* RecentShortcuts::readShortcuts(const std::string& folder,
                                                   const std::optional<timespec>& threshold,
                                                   const FileReport& report) const {
    try {
        for (const auto& shortcut : listShortcuts(folder)) {
            std::string target;
            if (resolveShortcut(shortcut, target) != kShortcutResolved ||
                !isReportableTarget(target)) {
                continue;
            }
            struct stat info {};
            if (lstat(shortcut.c_str(), &info) != 0) {
                continue;
            }
            if (threshold && !isLater(info.st_mtim, *threshold)) {
                continue;
            }
            if (isExcludedTarget(target) || !reachesJava(shortcut, target)) {
                continue;
            }
            if (report) {
                report(shortcut, target);
            }
        }
    } catch (const JavaCallbackFailed&) {
        throw;
    } catch (...) {
        return scanFailed();
    }
    return nullptr;
}

vestrel::BaseError* RecentShortcuts::scanRecentShortcuts(const std::string& folder,
                                                         const timespec& threshold,
                                                         const FileReport& report) const {
    return readShortcuts(folder, threshold, report);
}

vestrel::BaseError* RecentShortcuts::probeRecentShortcuts(const std::string& folder) const {
    return readShortcuts(folder, std::nullopt, nullptr);
}

vestrel::BaseError* RecentShortcuts::scanFolders(const FolderScan& scan) const {
    auto recent = folders_.recentFolder();
    if (!recent) {
        return nullptr;
    }
    if (vestrel::BaseError* error = scan(*recent)) {
        return error;
    }
    auto office = folders_.officeRecentFolder();
    if (!office) {
        return nullptr;
    }
    return scan(*office);
}

vestrel::BaseError* RecentShortcuts::reportRecentFiles(const timespec& threshold,
                                                       const FileReport& report) const {
    if (vestrel::BaseError* error = readRecentlyUsed(threshold, report)) {
        return error;
    }
    return scanFolders(
        [&](const std::string& folder) { return scanRecentShortcuts(folder, threshold, report); });
}

vestrel::BaseError* RecentShortcuts::probe() const {
    return scanFolders([&](const std::string& folder) { return probeRecentShortcuts(folder); });
}

std::optional<timespec> localTimeThreshold(int year, int month, int day, int hour, int minute,
                                           int second) {
    // The range of dates a file time can hold.
    if (year < 1601 || year > 30827 || month < 0 || month > 11 || day < 1 ||
        day > daysInMonth(year, month) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59) {
        return std::nullopt;
    }
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    // The fields were checked above, so mktime cannot fail on them.
    return timespec{mktime(&local), 0};
}

} // namespace orvane::jni
