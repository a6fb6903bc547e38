#pragma once

#include "orvane/platform/registry/RegistryTypes.h"
#include "orvane/platform/runtime/FileState.h"
#include "orvane/platform/runtime/UniqueFd.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <sys/types.h>

namespace orvane::platform::registry {

// What a hive file on disk is. Hive files are only ever replaced whole, so
// while one is held open (its inode cannot be reused) an unchanged state
// means unchanged contents.
using platform::FileState;
using platform::fileStateAt;

// One hive file on disk with its lock file beside it. Writers hold an
// exclusive flock on the lock file from their read to their rename, readers a
// shared one; the hive file itself is only ever replaced whole.
class HiveFile {
public:
    // Larger files are refused as damaged, and never written.
    static constexpr std::size_t kMaxFileSize = 64u << 20;

    // private: folder and files for the user alone (0700/0600), else
    // readable by everyone (0755/0644).
    HiveFile(std::filesystem::path file, bool isPrivate);

    ~HiveFile();
    HiveFile(const HiveFile&) = delete;
    HiveFile& operator=(const HiveFile&) = delete;

    // Shared: a folder or lock file that cannot be opened is read unlocked;
    // the lock file stays open for this thread's later reads. Exclusive:
    // creates the folder when missing. A lock that another process keeps
    // past the wait gives kErrorBusy. The lock lasts as long as this object.
    ErrorCode lock(bool exclusive, std::chrono::milliseconds wait);
    // For a shared lock: when the lock file was replaced since this thread
    // opened it (removed and made again), locks the one there now, so that a
    // read of the files is locked against every writer.
    ErrorCode relockIfReplaced(std::chrono::milliseconds wait);

    // A missing file is an empty hive: exists is false, text empty. Anything
    // but a regular file is damaged, and is never waited on. With opened,
    // the file read stays open there and state receives what it was.
    ErrorCode read(std::string& text, bool& exists, UniqueFd* opened = nullptr,
                   FileState* state = nullptr) const;
    // Writes a temporary file in the same folder and renames it over the
    // hive. Holding the exclusive lock, it first removes the temporaries that
    // writers killed while writing left behind.
    ErrorCode write(const std::string& text) const;
    // Renames the hive to a dated name beside it, which no other file has,
    // so that the next write starts a fresh hive; where receives that name.
    // Only with the exclusive lock.
    ErrorCode moveAside(std::filesystem::path& where) const;

    const std::filesystem::path& path() const { return file_; }

private:
    ErrorCode lockShared(std::chrono::milliseconds wait);
    void unlockShared();
    std::string lockPath() const { return file_.string() + ".lock"; }
    ErrorCode createFolder() const;
    void removeStaleTemporaries() const;
    std::string temporaryPrefix() const;

    std::filesystem::path file_;
    bool private_;
    UniqueFd lockFd_;   // an exclusive lock's
    int sharedFd_ = -1; // kept by ReadLockFiles, locked shared by this object
};

// errno of a failed file operation as a registry error.
ErrorCode fileError(int error);

} // namespace orvane::platform::registry
