#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::platform::mapi::maildir {

// What a folder's cur/ and new/ were like when it was last listed whole.
// A directory's modification time moves with every file that comes, goes
// or is renamed in it (a new flag is a rename), so a folder whose two times
// are the ones of its last listing holds what that listing found: a
// catch-up passes over it without reading its directories.
struct FolderLook {
    // The directories' modification times in nanoseconds, 0 when missing.
    std::int64_t cur = 0;
    std::int64_t fresh = 0;
    // When the look was taken, in nanoseconds.
    std::int64_t takenAt = 0;
    // The newest time a listed message came into the folder, in seconds,
    // which a crawl that read the listing through stores as its time.
    std::int64_t newest = 0;
    // The messages listed, and of them those in cur/.
    std::uint64_t count = 0;
    std::uint64_t curCount = 0;

    // The directories' times as they are now, taken before their entries
    // are read, so that a change while they are read shows at the next look.
    static FolderLook take(const std::filesystem::path& folder);

    // Whether a change after the look is bound to change the times: a
    // file system keeps its times to a tick (up to two seconds on some),
    // so a change made in the tick of the look may leave them as they were.
    bool settled() const;
    // Nothing came, went or was renamed since the look stored: the times
    // are the same, and the stored look was settled. The same for cur/ and
    // new/ alone.
    bool unchangedSince(const FolderLook& stored) const;
    bool curUnchangedSince(const FolderLook& stored) const;
    bool freshUnchangedSince(const FolderLook& stored) const;
    // A directory's time earlier than the stored look's: the clock was set
    // back, and a message's own times no longer tell whether it is new.
    bool earlierThan(const FolderLook& stored) const;
};

// The looks of one store's folders, kept in a file of the user's cache
// folder between runs; a missing or damaged file means every folder is
// listed again, as at the first start.
class FolderLooks {
public:
    // An empty file keeps nothing: every folder is listed each time.
    explicit FolderLooks(std::filesystem::path file);

    std::optional<FolderLook> find(const std::string& dir);
    // Stores the folder's look and writes the file.
    void keep(const std::string& dir, const FolderLook& look);
    bool kept() const { return !file_.empty(); }

    // The file's text: a heading line, then one line a folder of six
    // numbers and its name. Lines that do not read so are left out.
    static std::map<std::string, FolderLook> parse(std::string_view text);
    static std::string format(const std::map<std::string, FolderLook>& looks);

private:
    void load();

    std::filesystem::path file_;
    std::mutex lock_;
    bool loaded_ = false;
    std::map<std::string, FolderLook> looks_;
};

} // namespace orvane::platform::mapi::maildir
