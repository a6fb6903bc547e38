#include "orvane/platform/shell/FolderSnapshot.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace orvane::platform::shell {

namespace {

template <class Listing> auto lowerBound(Listing& listing, std::string_view name) {
    return std::lower_bound(
        listing.begin(), listing.end(), name,
        [](const KnownEntry& entry, std::string_view n) { return entry.name < n; });
}

} // namespace

bool FolderSnapshot::add(int watch, KnownEntry entry) {
    auto& listing = folders_[watch];
    const auto at = lowerBound(listing, entry.name);
    if (at != listing.end() && at->name == entry.name) {
        *at = std::move(entry);
        return false;
    }
    listing.insert(at, std::move(entry));
    return true;
}

void FolderSnapshot::remove(int watch, std::string_view name) {
    const auto folder = folders_.find(watch);
    if (folder == folders_.end()) {
        return;
    }
    auto& listing = folder->second;
    const auto at = lowerBound(listing, name);
    if (at != listing.end() && at->name == name) {
        listing.erase(at);
    }
}

const KnownEntry* FolderSnapshot::find(int watch, std::string_view name) const {
    const auto folder = folders_.find(watch);
    if (folder == folders_.end()) {
        return nullptr;
    }
    const auto& listing = folder->second;
    const auto at = lowerBound(listing, name);
    return at != listing.end() && at->name == name ? &*at : nullptr;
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
