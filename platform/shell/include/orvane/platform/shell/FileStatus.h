#pragma once

// What the desktop watcher reads of a file: its times as FILETIME values
// (100-nanosecond units since 1601, UTC), its size and its Windows attribute
// bits.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vestrel/DateTime.h>

namespace orvane::platform::shell {

inline constexpr std::uint32_t kAttributeReadOnly = 0x1;
inline constexpr std::uint32_t kAttributeHidden = 0x2;
inline constexpr std::uint32_t kAttributeDirectory = 0x10;
inline constexpr std::uint32_t kAttributeArchive = 0x20;

struct FileStatus {
    std::uint64_t lastAccess = 0;
    std::uint64_t created = 0; // 0 when the file system does not record it
    std::uint64_t lastWrite = 0;
    std::uint64_t size = 0;
    std::uint32_t attributes = 0;
    bool directory = false;
};

// Following symbolic links; nothing when the path cannot be read.
std::optional<FileStatus> readFileStatus(const std::filesystem::path& path);

// Seconds and nanoseconds since 1970 as a FILETIME.
std::uint64_t unixTimeToFileTime(std::int64_t seconds, std::uint32_t nanoseconds);

// A FILETIME as a calendar time in UTC, to the second; the zero date when the
// calendar cannot hold it.
vestrel::DateTime fileTimeToDateTime(std::uint64_t fileTime);

} // namespace orvane::platform::shell
