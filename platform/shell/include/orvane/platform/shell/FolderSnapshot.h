#pragma once

// What the change notifier last knew of its watched folders: each folder's
// entries by name, with the file each one is, so that a file the kernel
// reports twice is reported once and, after the kernel lost events, a walk
// of the folders tells what changed. Kept small: a name and a few numbers
// per entry.

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unordered_map>
#include <vector>

namespace orvane::platform::shell {

// A file system reuses the inode of a removed file at once; the time the
// inode was made (where the file system keeps one) tells the two apart.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    std::int64_t birthNs = 0;
    auto operator<=>(const FileIdentity&) const = default;
};

struct KnownFile {
    FileIdentity identity;
    bool isFolder = false;
};

// An entry of a folder as read.
struct KnownEntry {
    std::string name;
    FileIdentity identity;
    bool isFolder = false;
};

class FolderSnapshot {
public:
    using Listing = std::unordered_map<std::string, KnownFile>; // by name

    // Records the entry; false when one of that name was known already
    // (it then takes the new identity).
    bool add(int watch, KnownEntry entry);
    void remove(int watch, const std::string& name);
    const KnownFile* find(int watch, const std::string& name) const;
    void forget(int watch);
    // A folder known to be there, even while it is empty.
    void ensure(int watch) { folders_[watch]; }

    const std::unordered_map<int, Listing>& folders() const { return folders_; }
    void swap(FolderSnapshot& other) { folders_.swap(other.folders_); }

private:
    std::unordered_map<int, Listing> folders_; // watch -> entries
};

// The entries of a folder, "." and ".." left out; false when it cannot be
// read.
bool readFolder(const std::string& folder, std::vector<KnownEntry>& entries);
// The identity of what lies at path, without following a link; false when
// nothing does.
bool identityOf(const std::string& path, FileIdentity& identity, bool& isFolder);

} // namespace orvane::platform::shell
