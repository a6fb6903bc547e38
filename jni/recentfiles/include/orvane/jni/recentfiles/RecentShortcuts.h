#pragma once

#include "orvane/jni/recentfiles/SpecialFolders.h"

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vestrel {
class BaseError;
}

namespace orvane::jni {

// Thrown by a report callback whose call into Java failed: the scan stops at
// once and the Java exception stays pending for the Java caller.
struct JavaCallbackFailed {};

// The documents the user opened recently, found in the desktop's
// recently-used list, where this desktop's programs record them, and through
// the shortcuts in the recent folders.
class RecentShortcuts {
public:
    using FolderReport = std::function<void(const std::string& folder)>;
    using FileReport = std::function<void(const std::string& shortcut, const std::string& target)>;

    explicit RecentShortcuts(const SpecialFolders& folders) : folders_(folders) {}

    // The folder (with its trailing '/') of every usable file of the
    // recently-used list, once per file, most recent first; then that of
    // every usable shortcut's target, once per shortcut, first the user's
    // recent folder, then the office one, and only when both folders hold at
    // least one shortcut.
    void reportBacktrail(const FolderReport& report) const;

    // Every usable file of the recently-used list changed there strictly
    // after threshold (UTC), reported with the list as its shortcut; then
    // every usable shortcut written strictly after threshold, with its
    // target; the office folder is read only when the user's folder was
    // read without error. Answers the first error, or null. Here and in
    // reportBacktrail a shortcut whose path or target is not valid UTF-8 is
    // left out (and named on stderr): Java would get another name.
    vestrel::BaseError* reportRecentFiles(const timespec& threshold,
                                          const FileReport& report) const;

    // Reads the shortcuts as reportRecentFiles does without reporting any.
    vestrel::BaseError* probe() const;

    // The entries named "*.lnk" (any case) directly in folder, in directory
    // order, as full paths; none when it cannot be read.
    static std::vector<std::string> listShortcuts(const std::string& folder);
    // A target is usable when it is not empty and ends neither in ".exe" nor
    // in ".dll" (any case).
    static bool isReportableTarget(const std::string& target);
    // True for a target that does not exist or lies in the parent of the
    // local program-data folder or below it.
    bool isExcludedTarget(const std::string& target) const;

private:
    const SpecialFolders& folders_;

    // The list's usable files: each reported with the list's path.
    vestrel::BaseError* readRecentlyUsed(const std::optional<timespec>& threshold,
                                         const FileReport& report) const;

    using FolderScan = std::function<vestrel::BaseError*(const std::string& folder)>;

    // One folder's part of reportRecentFiles.
    vestrel::BaseError* scanRecentShortcuts(const std::string& folder, const timespec& threshold,
                                            const FileReport& report) const;
    // One folder's part of probe.
    vestrel::BaseError* probeRecentShortcuts(const std::string& folder) const;
    vestrel::BaseError* readShortcuts(const std::string& folder,
                                      const std::optional<timespec>& threshold,
                                      const FileReport& report) const;
    // Scans the user's recent folder, then the office one unless that failed.
    vestrel::BaseError* scanFolders(const FolderScan& scan) const;
};

// The UTC moment of a local date and time (month counted from 0), or nullopt
// for a date that does not exist.
std::optional<timespec> localTimeThreshold(int year, int month, int day, int hour, int minute,
                                           int second);

} // namespace orvane::jni
