#include "FolderLooks.h"

#include "LimitedFile.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <orvane/platform/runtime/UserFolders.h>
#include <sys/stat.h>
#include <vector>

namespace orvane::platform::mapi::maildir {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHeading = "orvane folder looks 2\n";
// Some file systems keep times to two seconds; a look this long after the
// last change is sure to see the next one in the times.
constexpr std::int64_t kTickNs = 2'000'000'000;
// A store of a few thousand folders stays far below this.
constexpr std::uintmax_t kMostBytes = 16U << 20U;

std::int64_t nanoseconds(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

std::int64_t modifiedOf(const fs::path& dir) {
    struct stat info {};
    return ::stat(dir.c_str(), &info) == 0 ? nanoseconds(info.st_mtim) : 0;
}

bool readNumber(std::string_view& line, std::int64_t& out) {
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos) {
        return false;
    }
    const auto [end, error] = std::from_chars(line.data(), line.data() + space, out);
    if (error != std::errc() || end != line.data() + space) {
        return false;
    }
    line.remove_prefix(space + 1);
    return true;
}

} // namespace

FolderLook FolderLook::take(const fs::path& folder) {
    FolderLook look;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    look.takenAt = nanoseconds(now);
    look.cur = modifiedOf(folder / "cur");
    look.fresh = modifiedOf(folder / "new");
    return look;
}

bool FolderLook::settled() const {
    return std::max(cur, fresh) < takenAt - kTickNs;
}

bool FolderLook::unchangedSince(const FolderLook& stored) const {
    return curUnchangedSince(stored) && freshUnchangedSince(stored);
}

bool FolderLook::curUnchangedSince(const FolderLook& stored) const {
    return cur == stored.cur && stored.cur < stored.takenAt - kTickNs;
}

bool FolderLook::freshUnchangedSince(const FolderLook& stored) const {
    return fresh == stored.fresh && stored.fresh < stored.takenAt - kTickNs;
}

bool FolderLook::earlierThan(const FolderLook& stored) const {
    return cur < stored.cur || fresh < stored.fresh;
}

FolderLooks::FolderLooks(fs::path file) : file_(std::move(file)) {}

void FolderLooks::load() {
    if (loaded_) {
        return;
    }
    loaded_ = true;
    std::string text;
    if (!file_.empty() && readLimitedFile(file_, kMostBytes, text)) {
        looks_ = parse(text);
    }
}

std::optional<FolderLook> FolderLooks::find(const std::string& dir) {
    std::lock_guard lock(lock_);
    load();
    const auto look = looks_.find(dir);
    return look == looks_.end() ? std::nullopt : std::optional<FolderLook>(look->second);
}

void FolderLooks::keep(const std::string& dir, const FolderLook& look) {
    if (file_.empty() || dir.find('\n') != std::string::npos) {
        return;
    }
    std::lock_guard lock(lock_);
    load();
    looks_[dir] = look;
    // A folder that cannot be written only costs the next start its
    // listings.
    if (!ensurePrivateFolderAndParents(file_.parent_path())) {
        return;
    }
    replacePrivateFile(file_, format(looks_));
}

std::map<std::string, FolderLook> FolderLooks::parse(std::string_view text) {
    std::map<std::string, FolderLook> looks;
    if (text.substr(0, kHeading.size()) != kHeading) {
        return looks;
    }
    text.remove_prefix(kHeading.size());
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        FolderLook look;
        std::int64_t count = 0;
        std::int64_t curCount = 0;
        if (readNumber(line, look.cur) && readNumber(line, look.fresh) &&
            readNumber(line, look.takenAt) && readNumber(line, look.newest) &&
            readNumber(line, count) && readNumber(line, curCount) && 0 <= curCount &&
            curCount <= count) {
            look.count = static_cast<std::uint64_t>(count);
            look.curCount = static_cast<std::uint64_t>(curCount);
            looks[std::string(line)] = look;
        }
    }
    return looks;
}

std::string FolderLooks::format(const std::map<std::string, FolderLook>& looks) {
    std::string text(kHeading);
    for (const auto& [dir, look] : looks) {
        for (const std::int64_t number :
             {look.cur, look.fresh, look.takenAt, look.newest,
              static_cast<std::int64_t>(look.count), static_cast<std::int64_t>(look.curCount)}) {
            text.append(std::to_string(number)).push_back(' ');
        }
        text.append(dir).push_back('\n');
    }
    return text;
}

} // namespace orvane::platform::mapi::maildir
