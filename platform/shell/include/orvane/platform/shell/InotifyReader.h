#pragma once

// The system's one reader of inotify: folders watched by path, the kernel's
// events read in order with the folder's path put in front of each name,
// and the two halves of a move paired by their cookie. A first half whose
// second never comes was a move out of the watched folders; a second half
// without a first, a move into them.
//
// Not thread-safe: one thread watches, reads and ends moves.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <orvane/platform/runtime/UniqueFd.h>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace orvane::platform::shell {

struct FolderEvent {
    enum class Kind {
        created,    // an entry appeared (made or linked)
        deleted,    // an entry was removed
        moved,      // from one watched place to another: from -> path
        movedIn,    // came from outside the watched folders
        movedOut,   // left for outside them (or its second half never came)
        watchEnded, // the folder `path` is gone, or its watch was ended
        overflow,   // the kernel's queue ran over: events were lost
    };
    Kind kind;
    std::string path;   // the entry (the folder itself for watchEnded)
    std::string from;   // moved: where the entry was
    int watch = -1;     // the watch of path's folder (of path for watchEnded)
    int fromWatch = -1; // moved: the watch of from's folder
    bool isFolder = false;
};

class InotifyReader {
public:
    using Handler = std::function<void(const FolderEvent&)>;

    static std::error_code open(std::unique_ptr<InotifyReader>& reader);
    explicit InotifyReader(UniqueFd fd);

    // Readable when events are waiting.
    int fd() const { return fd_.get(); }

    // The watch of a folder, or -1 with errno set. A folder already watched
    // keeps its watch, with the new mask and path.
    int watch(const std::string& folder, std::uint32_t mask);
    void unwatch(int watch);
    // The folder and every watched folder below it; answers the watches
    // ended.
    std::vector<int> unwatchTree(const std::string& folder);
    // The watches follow a renamed folder: the kernel keeps them on the same
    // folders, only their paths change.
    void renameTree(const std::string& from, const std::string& to);
    // watch -> folder
    const std::map<int, std::string>& folders() const { return folders_; }

    // Reads the events waiting, waiting at most waitMs for the first, and
    // hands them over in order; false when none came. After an overflow the
    // first halves held are dropped: what they began has to be read from
    // the folders again.
    bool read(const Handler& handle, int waitMs = 0);
    // Records in the kernel's form that the next read hands over before the
    // kernel's own; a record cut short ends them. How tests bring in what
    // the kernel sends only under load, the queue's overflow among them.
    void inject(const std::string& records) { injected_ += records; }

    bool movesPending() const { return !pending_.empty(); }
    // The first halves held at least this long, as moves out.
    void endMoves(std::chrono::milliseconds age, const Handler& handle);

private:
    struct PendingMove {
        std::uint32_t cookie;
        std::string path;
        int watch;
        bool isFolder;
        std::chrono::steady_clock::time_point at;
    };
    void parse(std::string_view records, const Handler& handle);
    void handleRecord(int wd, std::uint32_t mask, std::uint32_t cookie, std::string_view name,
                      const Handler& handle);

    UniqueFd fd_;
    std::map<int, std::string> folders_;
    std::vector<PendingMove> pending_;
    std::string injected_;
};

// Whether path lies below folder (not the folder itself).
bool isBelow(std::string_view path, std::string_view folder);
bool isSameOrBelow(std::string_view path, std::string_view folder);

} // namespace orvane::platform::shell
