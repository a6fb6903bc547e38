#include "orvane/platform/shell/FolderSnapshot.h"

#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace orvane::platform::shell {

bool FolderSnapshot::add(int watch, KnownEntry entry) {
    return folders_[watch]
        .insert_or_assign(std::move(entry.name), KnownFile{entry.identity, entry.isFolder})
        .second;
}

void FolderSnapshot::remove(int watch, const std::string& name) {
    if (const auto folder = folders_.find(watch); folder != folders_.end()) {
        folder->second.erase(name);
    }
}

const KnownFile* FolderSnapshot::find(int watch, const std::string& name) const {
    const auto folder = folders_.find(watch);
    if (folder == folders_.end()) {
        return nullptr;
    }
    const auto file = folder->second.find(name);
    return file != folder->second.end() ? &file->second : nullptr;
}

void FolderSnapshot::forget(int watch) {
    folders_.erase(watch);
}

namespace {

// What lies at name in the folder (or at a whole path with AT_FDCWD),
// without following a link.
bool identityAt(int folder, const char* name, FileIdentity& identity, bool& isFolder) {
    struct statx info {};
    if (::statx(folder, name, AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC,
                STATX_TYPE | STATX_INO | STATX_BTIME, &info) != 0) {
        return false;
    }
    identity.device = makedev(info.stx_dev_major, info.stx_dev_minor);
    identity.inode = info.stx_ino;
    identity.birthNs = (info.stx_mask & STATX_BTIME) != 0
                           ? info.stx_btime.tv_sec * 1'000'000'000LL + info.stx_btime.tv_nsec
                           : 0;
    isFolder = S_ISDIR(info.stx_mode);
    return true;
}

} // namespace

bool readFolder(const std::string& folder, std::vector<KnownEntry>& entries) {
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.c_str()), &::closedir);
    if (!listing) {
        return false;
    }
    while (const dirent* entry = ::readdir(listing.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        KnownEntry known{std::string(name), {}, false};
        if (identityAt(::dirfd(listing.get()), entry->d_name, known.identity, known.isFolder)) {
            entries.push_back(std::move(known));
        }
    }
    return true;
}

bool identityOf(const std::string& path, FileIdentity& identity, bool& isFolder) {
    return identityAt(AT_FDCWD, path.c_str(), identity, isFolder);
}

} // namespace orvane::platform::shell
