#pragma once

// The desktop's list of recently used files ($XDG_DATA_HOME/recently-used.xbel),
// which programs on this desktop add to as they open and save files: where
// the window watcher looks a document's name up, and where the file agent
// finds the documents the user worked on. Only local files count; the list
// is most recently changed first.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::platform::shell {

// One file of the list.
struct RecentFile {
    // The path as exact bytes.
    std::string path;
    // When the list last changed the entry, in seconds since 1970 (UTC); 0
    // when it does not say.
    std::int64_t modified = 0;
    // The programs that used the file: each by the name it gave the list
    // and by the program its command starts ("Mousepad", "mousepad").
    std::vector<std::string> programs;

    bool operator==(const RecentFile&) const = default;
};

// The local files the list names, the most recently changed entry first
// (entries of the same moment keep the list's order). Nothing when the bytes
// are not such a list; error then says why.
std::optional<std::vector<RecentFile>> parseRecentlyUsed(std::string_view bytes,
                                                         std::string* error = nullptr);

// $XDG_DATA_HOME/recently-used.xbel, else ~/.local/share/recently-used.xbel;
// empty without either variable.
std::filesystem::path recentlyUsedLocation();

// The list as a file, read again only when the file changed.
class RecentlyUsedFile {
public:
    // A list larger than this is not read.
    static constexpr std::uintmax_t kSizeLimit = 16u << 20;

    explicit RecentlyUsedFile(std::filesystem::path location);

    // The files of the list as it is now; empty when it is missing or
    // cannot be read (said once on stderr for each version of the file).
    const std::vector<RecentFile>& files() const;
    const std::filesystem::path& location() const { return location_; }

private:
    struct Version {
        std::uint64_t device = 0, inode = 0, size = 0;
        std::int64_t modifiedNs = 0;
        bool operator==(const Version&) const = default;
    };
    void reload(const Version& version) const;

    std::filesystem::path location_;
    mutable std::optional<Version> read_;
    mutable std::vector<RecentFile> files_;
};

} // namespace orvane::platform::shell
