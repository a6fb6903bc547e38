#pragma once

#include "orvane/platform/registry/RegistryTypes.h"

#include <filesystem>
#include <string>
#include <sys/types.h>

namespace orvane::platform::registry {

// One hive file on disk with its lock file beside it. Writers hold an
// exclusive flock on the lock file from their read to their rename, readers a
// shared one; the hive file itself is only ever replaced whole.
class HiveFile {
public:
    // Larger files are refused as damaged, and never written.
    static constexpr std::size_t maxFileSize = 64u << 20;

    // private: folder and files for the user alone (0700/0600), else
    // readable by everyone (0755/0644).
    HiveFile(std::filesystem::path file, bool isPrivate);
    ~HiveFile();
    HiveFile(const HiveFile&) = delete;
    HiveFile& operator=(const HiveFile&) = delete;

    // Shared: a folder or lock file that cannot be opened is read unlocked.
    // Exclusive: creates the folder when missing.
    ErrorCode lock(bool exclusive);

    // A missing file is an empty hive: exists is false, text empty.
    ErrorCode read(std::string& text, bool& exists) const;
    // Writes a temporary file in the same folder and renames it over the hive.
    ErrorCode write(const std::string& text) const;

private:
    ErrorCode createFolder() const;

    std::filesystem::path file_;
    bool private_;
    int lockFd_ = -1;
};

// errno of a failed file operation as a registry error.
ErrorCode fileError(int error);

} // namespace orvane::platform::registry
