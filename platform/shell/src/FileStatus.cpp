#include "orvane/platform/shell/FileStatus.h"

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::platform::shell {

namespace {

// From 1601-01-01 to 1970-01-01 in seconds.
constexpr std::int64_t kEpochDifference = 11644473600;

std::uint64_t fileTimeOf(const statx_timestamp& time) {
    return unixTimeToFileTime(time.tv_sec, time.tv_nsec);
}

} // namespace

std::uint64_t unixTimeToFileTime(std::int64_t seconds, std::uint32_t nanoseconds) {
    return static_cast<std::uint64_t>(seconds + kEpochDifference) * 10'000'000u + nanoseconds / 100;
}

vestrel::DateTime fileTimeToDateTime(std::uint64_t fileTime) {
    const auto seconds = static_cast<std::time_t>(
        static_cast<std::int64_t>(fileTime / 10'000'000u) - kEpochDifference);
    std::tm utc{};
    if (::gmtime_r(&seconds, &utc) == nullptr) {
        return {};
    }
    return {utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec};
}

std::optional<FileStatus> readFileStatus(const std::filesystem::path& path) {
    struct statx info {};
    const unsigned wanted = STATX_BASIC_STATS | STATX_BTIME;
    if (::statx(AT_FDCWD, path.c_str(), 0, wanted, &info) != 0) {
        return std::nullopt;
    }
    FileStatus status;
    status.lastAccess = fileTimeOf(info.stx_atime);
    status.lastWrite = fileTimeOf(info.stx_mtime);
    if ((info.stx_mask & STATX_BTIME) != 0) {
        status.created = fileTimeOf(info.stx_btime);
    }
    status.size = info.stx_size;
    status.directory = S_ISDIR(info.stx_mode);
    status.attributes = status.directory ? kAttributeDirectory : kAttributeArchive;
    if (path.filename().string().starts_with('.')) {
        status.attributes |= kAttributeHidden;
    }
    if (::access(path.c_str(), W_OK) != 0) {
        status.attributes |= kAttributeReadOnly;
    }
    return status;
}

} // namespace orvane::platform::shell
