#include "MaildirStore.h"

#include "FolderFiles.h"
#include "FolderLooks.h"
#include "MimeMessage.h"
#include "ParsedMessages.h"
#include "orvane/platform/mapi/IMAPIAdviseSink.h"
#include "orvane/platform/mapi/IStream.h"
#include "orvane/platform/mapi/SideBySide.h"
#include "orvane/platform/mapi/maildir/MessageEntryId.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <orvane/platform/runtime/UniqueFd.h>
#include <orvane/platform/shell/InotifyReader.h>
#include <poll.h>
#include <set>
#include <string>
#include <string_view>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vestrel/TextEncoding.h>
#include <vestrel/WideText.h>

namespace orvane::platform::mapi::maildir {

namespace fs = std::filesystem;

namespace {

constexpr char kRootKind = 'R';
constexpr char kTopKind = 'T';
constexpr char kFolderKind = 'F';
constexpr char kMessageKind = kMessageEntryKind;
constexpr char kStoreKind = 'S';
// A move's two halves arrive together; a half left alone this long was a
// move out of the watched folders, that is a deletion.
constexpr int kMovePairingMs = 100;
// Every message is listed as mail; a report is known as one once read.
constexpr std::string_view kListedClass = "IPM.Note";

const char* const kSentNames[] = {"sent", "sent items", "sent messages"};
const char* const kTrashNames[] = {"trash", "deleted items", "deleted messages"};

std::string looksFileName(std::uint64_t hash) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string name;
    for (int shift = 60; shift >= 0; shift -= 4) {
        name.push_back(kDigits[(hash >> shift) & 0xF]);
    }
    return name + ".looks";
}

bool validFolderDir(const std::string& dir) {
    if (dir.empty()) {
        return true;
    }
    return dir.size() > 1 && dir[0] == '.' && dir != ".." && dir.find('/') == std::string::npos &&
           dir.find('\0') == std::string::npos;
}

bool validUnique(const std::string& unique) {
    return !unique.empty() && unique != "." && unique != ".." &&
           unique.find('/') == std::string::npos && unique.find('\0') == std::string::npos;
}

// "1700000000.M1P2.host:2,RS" -> unique "1700000000.M1P2.host", flags "RS".
void splitFileName(const std::string& name, std::string& unique, std::string& flags) {
    unique = FolderFiles::uniqueOf(name);
    flags = name.compare(unique.size(), 3, ":2,") == 0 ? name.substr(unique.size() + 3) : "";
}

int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '+') {
        return 62;
    }
    if (c == ',') {
        return 63;
    }
    return -1;
}

bool decodeModifiedUtf7(const std::string& name, std::string& out) {
    std::u16string wide;
    for (std::size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (c >= 0x80) {
            return false;
        }
        if (c != '&') {
            wide.push_back(c);
            continue;
        }
        std::size_t end = name.find('-', i + 1);
        if (end == std::string::npos) {
            return false;
        }
        if (end == i + 1) {
            wide.push_back(u'&');
            i = end;
            continue;
        }
        std::uint32_t bits = 0;
        int count = 0;
        for (std::size_t k = i + 1; k < end; ++k) {
            int value = base64Value(name[k]);
            if (value < 0) {
                return false;
            }
            bits = (bits << 6) | static_cast<std::uint32_t>(value);
            count += 6;
            if (count >= 16) {
                count -= 16;
                wide.push_back(static_cast<char16_t>((bits >> count) & 0xFFFF));
            }
        }
        i = end;
    }
    out = vestrel::toNarrow(wide, vestrel::kEncodingUtf8);
    return true;
}

bool isRegularFile(int dirFd, const dirent& entry) {
    if (entry.d_type == DT_REG) {
        return true;
    }
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) {
        return false;
    }
    struct stat info {};
    return ::fstatat(dirFd, entry.d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
}

struct FileEntry {
    std::string unique;
    std::string relative; // "cur/<name>" or "new/<name>"
    bool read = false;
    // When listed with times: the seconds of the later of the file's change
    // and modification, when it came into its folder (see storedTime), and
    // the same in nanoseconds.
    std::int64_t changed = 0;
    std::int64_t changedNs = 0;
};

// A message seen in cur/ with the flag S was read.
FileEntry fileAt(const std::string& relative) {
    FileEntry file;
    const std::size_t slash = relative.find('/');
    std::string flags;
    splitFileName(relative.substr(slash + 1), file.unique, flags);
    file.relative = relative;
    file.read = relative.compare(0, slash, "cur") == 0 && flags.find('S') != std::string::npos;
    return file;
}

// The index of a listing, from the same text the directories give it.
FolderFiles filesOf(const std::vector<FileEntry>& listing) {
    std::string places;
    for (const FileEntry& file : listing) {
        places.append(file.relative).push_back('\0');
    }
    return FolderFiles(places);
}

// Which of a folder's directories are read.
constexpr unsigned kCur = 1;
constexpr unsigned kNew = 2;

// Calls visit(dirFd, sub, entry) for each message file of the folder's cur/
// and then new/ (those of subs), in directory order.
template <typename Visit>
void forEachMessageFile(const fs::path& folder, const Visit& visit, unsigned subs = kCur | kNew) {
    for (const char* sub : {"cur", "new"}) {
        if ((subs & (sub[0] == 'c' ? kCur : kNew)) == 0) {
            continue;
        }
        platform::UniqueFd dirFd(
            ::open((folder / sub).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!dirFd) {
            continue;
        }
        DIR* dir = ::fdopendir(::dup(dirFd.get()));
        if (dir == nullptr) {
            continue;
        }
        while (dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] != '.' && isRegularFile(dirFd.get(), *entry)) {
                visit(dirFd.get(), sub, *entry);
            }
        }
        ::closedir(dir);
    }
}

// One entry a message, in the order of the messages' unique names: of two
// files of one message the later in name order is kept (one in new/ over
// one in cur/), as the watch's index keeps it. With times, each file's is read through its own
// directory, which costs a lookup of its name alone.
std::vector<FileEntry> listMessages(const fs::path& folder, bool withTimes = false,
                                    unsigned subs = kCur | kNew) {
    std::vector<FileEntry> out;
    forEachMessageFile(
        folder,
        [&](int dirFd, const char* sub, const dirent& entry) {
            struct stat info {};
            if (withTimes && ::fstatat(dirFd, entry.d_name, &info, 0) != 0) {
                return; // gone since the directory was read
            }
            out.push_back(fileAt(std::string(sub) + "/" + entry.d_name));
            if (withTimes) {
                out.back().changed = std::max(info.st_mtim.tv_sec, info.st_ctim.tv_sec);
                out.back().changedNs =
                    std::max(info.st_mtim.tv_sec * 1'000'000'000LL + info.st_mtim.tv_nsec,
                             info.st_ctim.tv_sec * 1'000'000'000LL + info.st_ctim.tv_nsec);
            }
        },
        subs);
    std::sort(out.begin(), out.end(), [](const FileEntry& a, const FileEntry& b) {
        return std::tie(a.unique, a.relative) < std::tie(b.unique, b.relative);
    });
    const auto kept =
        std::unique(out.rbegin(), out.rend(),
                    [](const FileEntry& a, const FileEntry& b) { return a.unique == b.unique; });
    out.erase(out.begin(), kept.base());
    return out;
}

// Where each message of the folder lies, straight from the directories'
// entries: a large folder costs the text of its names and no more. Of two
// files of one message the one in new/ is kept, as a listing keeps it.
FolderFiles placesIn(const fs::path& folder) {
    std::string places;
    forEachMessageFile(folder, [&](int, const char* sub, const dirent& entry) {
        places.append(sub).append("/").append(entry.d_name).push_back('\0');
    });
    return FolderFiles(places);
}

// How many messages listMessages would list, from the directories' entries
// alone: no name is kept.
std::size_t countMessages(const fs::path& folder) {
    std::size_t count = 0;
    forEachMessageFile(folder, [&](int, const char*, const dirent&) { ++count; });
    return count;
}

struct FolderInfo {
    char kind;
    std::string dir; // the Maildir++ folder ("" the inbox), for kFolderKind
    std::string displayName;
    std::string parentDir; // for a folder whose parent is another folder
    bool topLevel = false; // parent is the top of the store
};

} // namespace

class StoreState {
public:
    StoreState(std::string displayName, fs::path root, bool isDefault, const fs::path& lookFolder)
        : displayName_(std::move(displayName)), root_(std::move(root)), isDefault_(isDefault),
          hash_(storeNumber(root_)),
          looks_(lookFolder.empty() ? fs::path() : lookFolder / looksFileName(hash_)) {}

    ~StoreState() { stopWatching(); }

    Bytes entryId(char kind, const std::string& payload = {}) const {
        const EntryIdBytes id = storeEntryId(hash_, kind, payload);
        return {id.begin(), id.end()};
    }

    // The kind and payload of one of this store's identifiers.
    bool decode(const Bytes& id, char& kind, std::string& payload) const {
        Bytes prefix = entryId(kRootKind);
        if (id.size() < prefix.size() || !std::equal(id.begin(), id.begin() + 4, prefix.begin()) ||
            !std::equal(id.begin() + 5, id.begin() + 13, prefix.begin() + 5)) {
            return false;
        }
        kind = static_cast<char>(id[4]);
        payload.assign(id.begin() + 13, id.end());
        return true;
    }

    Bytes folderId(const FolderInfo& folder) const {
        return folder.kind == kFolderKind ? entryId(kFolderKind, folder.dir) : entryId(folder.kind);
    }
    Bytes folderIdOfDir(const std::string& dir) const { return entryId(kFolderKind, dir); }
    Bytes messageId(const std::string& dir, const std::string& unique) const {
        return entryId(kMessageKind, dir + "/" + unique);
    }

    fs::path folderPath(const std::string& dir) const { return dir.empty() ? root_ : root_ / dir; }

    // Every Maildir++ folder of the tree, the inbox first, parents before
    // children. Links that lead to a folder already met, or nowhere, are
    // left out, so a looping tree is read once.
    std::vector<FolderInfo> scanFolders() const {
        std::vector<FolderInfo> out;
        out.push_back({kFolderKind, "", "Inbox", "", true});
        std::set<std::pair<dev_t, ino_t>> seen;
        struct stat rootInfo {};
        if (::stat(root_.c_str(), &rootInfo) == 0) {
            seen.insert({rootInfo.st_dev, rootInfo.st_ino});
        }
        std::vector<std::string> candidates;
        std::error_code error;
        for (fs::directory_iterator it(root_, error), end; !error && it != end;
             it.increment(error)) {
            std::string name = it->path().filename().string();
            if (!name.empty() && validFolderDir(name)) {
                candidates.push_back(name);
            }
        }
        // In name order, so that of two names for one folder the first is kept.
        std::sort(candidates.begin(), candidates.end());
        std::vector<std::string> dirs;
        for (const std::string& name : candidates) {
            struct stat info {};
            if (::stat((root_ / name).c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
                continue;
            }
            if (seen.insert({info.st_dev, info.st_ino}).second) {
                dirs.push_back(name);
            }
        }
        std::sort(dirs.begin(), dirs.end());
        std::set<std::string> known(dirs.begin(), dirs.end());
        // A folder ".A.B" without ".A" still hangs below an (empty) "A".
        for (const std::string& dir : std::vector<std::string>(dirs)) {
            for (std::size_t dot = dir.find('.', 1); dot != std::string::npos;
                 dot = dir.find('.', dot + 1)) {
                std::string parent = dir.substr(0, dot);
                if (parent.size() > 1 && known.insert(parent).second) {
                    dirs.push_back(parent);
                }
            }
        }
        std::sort(dirs.begin(), dirs.end());
        for (const std::string& dir : dirs) {
            std::size_t dot = dir.rfind('.');
            FolderInfo info{kFolderKind, dir, decodeFolderName(dir.substr(dot + 1)), "", dot == 0};
            if (dot > 0) {
                info.parentDir = dir.substr(0, dot);
            }
            out.push_back(std::move(info));
        }
        return out;
    }

    std::optional<FolderInfo> folderOfDir(const std::string& dir) const {
        for (FolderInfo& info : scanFolders()) {
            if (info.dir == dir) {
                return info;
            }
        }
        return std::nullopt;
    }

    // The special folder whose top-level name is one of names.
    std::optional<std::string> specialDir(const char* const* names, std::size_t count) const {
        for (const FolderInfo& info : scanFolders()) {
            if (!info.topLevel || info.dir.empty()) {
                continue;
            }
            std::string lower = vestrel::toNarrow(
                vestrel::toLowerCopy(vestrel::fromNarrow(info.displayName, vestrel::kEncodingUtf8)),
                vestrel::kEncodingUtf8);
            if (std::find(names, names + count, lower) != names + count) {
                return info.dir;
            }
        }
        return std::nullopt;
    }

    // The folder's messages listed with their times, for a crawl. When the
    // crawl reads only what came after a time (a catch-up), a folder whose
    // directories are as they were when a crawl last read it through is not
    // listed: nothing came, went or was renamed in it since. Otherwise each
    // listing is remembered as the folder's look.
    std::vector<FileEntry> listForCrawl(const std::string& dir, const std::int64_t* after) {
        const fs::path folder = folderPath(dir);
        const FolderLook now = FolderLook::take(folder);
        const std::optional<FolderLook> stored = looks_.find(dir);
        // A crawl that read the last listing through stored its newest time;
        // a directory as it was then holds what it held (new mail changes
        // new/ alone, and cur/, which holds most of a folder, is not read).
        const bool read = after != nullptr && stored && stored->newest <= *after;
        const bool keepCur = read && now.curUnchangedSince(*stored);
        const bool keepNew = read && now.freshUnchangedSince(*stored);
        if (keepCur && keepNew) {
            return {};
        }
        std::vector<FileEntry> files =
            listMessages(folder, true, (keepCur ? 0 : kCur) | (keepNew ? 0 : kNew));
        if (after != nullptr && stored) {
            carryPastTime(files, *after, *stored, now);
        }
        FolderLook look = now;
        look.curCount = keepCur ? stored->curCount : 0;
        look.count = keepCur ? stored->curCount : (keepNew ? stored->count - stored->curCount : 0);
        look.newest = keepCur || keepNew ? stored->newest : 0;
        for (const FileEntry& file : files) {
            look.newest = std::max(look.newest, file.changed);
            look.curCount += file.relative.compare(0, 4, "cur/") == 0 ? 1 : 0;
        }
        look.count += files.size();
        // A crawl stores no time later than the second before it looked,
        // so that what comes in that second is read by the next one.
        look.newest = std::min(look.newest, now.takenAt / 1'000'000'000 - 1);
        looks_.keep(dir, look);
        return files;
    }

    // Messages that came after the stored look but whose times do not pass
    // the catch-up's time: one that came in the second the last crawl
    // stopped at, and, once the clock was set back, any (the folder is then
    // read whole, its own times telling nothing). They are taken as coming
    // just after that time.
    static void carryPastTime(std::vector<FileEntry>& files, std::int64_t after,
                              const FolderLook& stored, const FolderLook& now) {
        // A file's time is kept to the kernel's tick, which may lie a little
        // behind the clock the look read.
        constexpr std::int64_t kTickNs = 20'000'000;
        const bool clockSetBack = now.earlierThan(stored);
        for (FileEntry& file : files) {
            if (file.changed <= after &&
                (clockSetBack || file.changedNs >= stored.takenAt - kTickNs)) {
                file.changed = after + 1;
            }
        }
    }

    // A crawl's listing of the folder, held by the table that made it for
    // as long as the table lives, so that the messages it lists are found
    // without the watch's index.
    void keepCrawlListing(const std::string& dir,
                          const std::shared_ptr<const FolderFiles>& listing) {
        std::lock_guard lock(filesLock_);
        std::erase_if(crawlListings_, [](const auto& kept) { return kept.second.expired(); });
        crawlListings_[dir] = listing;
    }

    std::shared_ptr<const FolderFiles> crawlListing(const std::string& dir) {
        std::lock_guard lock(filesLock_);
        const auto kept = crawlListings_.find(dir);
        return kept == crawlListings_.end() ? nullptr : kept->second.lock();
    }

    // Where the listing found a folder's messages. While the folders are
    // watched, the watching thread keeps that up to date instead: a listing
    // that saw a change before its event came would make the change look
    // reported already.
    void rememberFiles(const std::string& dir, const std::vector<FileEntry>& files) {
        {
            std::lock_guard lock(filesLock_);
            if (watching_) {
                return;
            }
        }
        FolderFiles listed = filesOf(files);
        std::lock_guard lock(filesLock_);
        if (!watching_) {
            files_[dir] = std::move(listed);
        }
    }

    // How many messages the folder holds. A folder the watch keeps its index
    // of is counted from the index, as its notices last told: what the sinks
    // have yet to hear of is counted once they do. One unchanged since its
    // last look is counted as that look found it. Any other is counted from
    // its directories' entries.
    std::size_t messageCount(const std::string& dir) {
        {
            std::lock_guard lock(filesLock_);
            const auto folder = files_.find(dir);
            if (folder != files_.end() && watched_.count(dir) != 0) {
                return folder->second.size();
            }
        }
        const std::optional<FolderLook> stored = looks_.find(dir);
        if (stored && FolderLook::take(folderPath(dir)).unchangedSince(*stored)) {
            return static_cast<std::size_t>(stored->count);
        }
        return countMessages(folderPath(dir));
    }

    // Opens the file of a message; a file renamed since it was last seen
    // is found by listing again.
    HRESULT openMessageFile(const std::string& dir, const std::string& unique, FileEntry& found,
                            platform::UniqueFd& fd) {
        // A folder being read by a crawl has its listing at hand: the
        // watch's index is not made for it amid the crawl's work, where
        // what it holds for good would pin pages among the messages freed.
        if (const std::shared_ptr<const FolderFiles> listing = crawlListing(dir)) {
            if (const std::string place = listing->find(unique); !place.empty()) {
                fd.reset(::open((folderPath(dir) / place).c_str(), O_RDONLY | O_CLOEXEC));
                if (fd) {
                    found = fileAt(place);
                    return S_OK;
                }
            }
        }
        // A message in new/ has no flags yet: its file is found by its name
        // alone, and a catch-up reading new mail needs no folder's index.
        if (!indexed(dir)) {
            fd.reset(::open((folderPath(dir) / "new" / unique).c_str(), O_RDONLY | O_CLOEXEC));
            if (fd) {
                found = fileAt("new/" + unique);
                return S_OK;
            }
        }
        std::string place = placeOf(dir, unique);
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (attempt == 1) {
                std::vector<FileEntry> listing = listMessages(folderPath(dir));
                rememberFiles(dir, listing);
                place.clear();
                for (const FileEntry& file : listing) {
                    if (file.unique == unique) {
                        place = file.relative;
                    }
                }
            }
            if (place.empty()) {
                continue;
            }
            fd.reset(::open((folderPath(dir) / place).c_str(), O_RDONLY | O_CLOEXEC));
            if (fd) {
                found = fileAt(place);
                return S_OK;
            }
        }
        return MAPI_E_NOT_FOUND;
    }

    // Notification connections.
    HRESULT advise(const Bytes& scope, ULONG mask, IMAPIAdviseSink* sink, ULONG& connection);
    HRESULT unadvise(ULONG connection);

    const std::string& displayName() const { return displayName_; }
    bool isDefault() const { return isDefault_; }
    ParsedMessages& parsed() { return parsed_; }

private:
    struct Connection {
        IMAPIAdviseSink* sink;
        ULONG mask;
        Bytes scope;
    };
    void startWatching();
    void stopWatching();
    void watch();
    void addWatches();
    // A message file of a watched folder: its folder, its unique name and
    // where it lies ("new/<name>" or "cur/<name>").
    struct Place {
        std::string dir;
        std::string unique;
        std::string relative;
    };
    void handle(const platform::shell::FolderEvent& event);
    void rescan();
    static void differences(const FolderFiles& before, const FolderFiles& now,
                            std::vector<std::pair<ULONG, std::string>>& changes);
    bool messageOf(int watch, const std::string& path, bool isFolder, Place& place) const;
    ULONG arrive(const Place& place);
    bool leave(const Place& place);
    void deliver(ULONG eventType, const std::string& dir, const std::string& unique,
                 const std::string& oldDir = {}, const std::string& oldUnique = {});

    std::string displayName_;
    fs::path root_;
    bool isDefault_;
    ParsedMessages parsed_;
    std::uint64_t hash_ = 0;
    FolderLooks looks_;

    bool indexed(const std::string& dir) {
        std::lock_guard lock(filesLock_);
        return files_.count(dir) != 0;
    }

    std::string placeOf(const std::string& dir, const std::string& unique) {
        indexWatched(dir);
        std::lock_guard lock(filesLock_);
        const auto folder = files_.find(dir);
        return folder == files_.end() ? std::string() : folder->second.find(unique);
    }

    // A watched folder's index is made when it is first needed, for a
    // notice or a message opened: most folders of a large store are never
    // touched while the server runs, and their names are not held.
    void indexWatched(const std::string& dir);

    // The messages of each folder as last listed or, while the folders are
    // watched, as last reported to the sinks: dir -> where each lies.
    std::mutex filesLock_;
    std::map<std::string, FolderFiles> files_;
    // The listings the crawl's tables hold, by folder.
    std::map<std::string, std::weak_ptr<const FolderFiles>> crawlListings_;
    bool watching_ = false;
    // The folders whose new/ and cur/ are both watched: their files_, once
    // made, follow every change.
    std::set<std::string> watched_;
    // The watched folders whose index was listed after their watch began,
    // while notices of changes the listing already saw may still be queued:
    // a change found in the index already is reported all the same, since
    // no listing reports anything.
    std::set<std::string> listedOnly_;
    // Each watched folder as its watch began, to tell after lost notices
    // whether it changed at all.
    std::map<std::string, FolderLook> watchLooks_;

    std::mutex connectionLock_;
    std::map<ULONG, Connection> connections_;
    ULONG nextConnection_ = 1;
    // Held while sinks are called, so no sink is called after Unadvise.
    std::recursive_mutex deliveryLock_;

    std::mutex watcherLock_;
    std::thread watcher_;
    std::unique_ptr<platform::shell::InotifyReader> inotify_;
    platform::UniqueFd stop_;
    std::map<int, std::string> watchedDirs_; // watch descriptor -> folder dir

    friend platform::shell::InotifyReader* watchReaderOf(StoreState& state);
};

platform::shell::InotifyReader* watchReaderOf(StoreState& state) {
    std::lock_guard lock(state.watcherLock_);
    return state.inotify_.get();
}

HRESULT StoreState::advise(const Bytes& scope, ULONG mask, IMAPIAdviseSink* sink,
                           ULONG& connection) {
    startWatching();
    {
        std::lock_guard lock(watcherLock_);
        if (!inotify_) {
            return MAPI_E_NO_SUPPORT;
        }
    }
    std::lock_guard lock(connectionLock_);
    sink->AddRef();
    connection = nextConnection_++;
    connections_[connection] = Connection{sink, mask, scope};
    return S_OK;
}

HRESULT StoreState::unadvise(ULONG connection) {
    IMAPIAdviseSink* sink = nullptr;
    {
        std::lock_guard delivery(deliveryLock_);
        std::lock_guard lock(connectionLock_);
        auto it = connections_.find(connection);
        if (it == connections_.end()) {
            return MAPI_E_NOT_FOUND;
        }
        sink = it->second.sink;
        connections_.erase(it);
    }
    sink->Release();
    return S_OK;
}

void StoreState::startWatching() {
    std::lock_guard lock(watcherLock_);
    if (watcher_.joinable()) {
        return;
    }
    stop_.reset(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    if (platform::shell::InotifyReader::open(inotify_) || !stop_) {
        inotify_.reset();
        return;
    }
    addWatches();
    watcher_ = std::thread([this] { watch(); });
}

void StoreState::stopWatching() {
    std::thread watcher;
    {
        std::lock_guard lock(watcherLock_);
        if (!watcher_.joinable()) {
            return;
        }
        std::uint64_t one = 1;
        [[maybe_unused]] ssize_t ignored = ::write(stop_.get(), &one, sizeof(one));
        watcher = std::move(watcher_);
    }
    if (watcher.get_id() == std::this_thread::get_id()) {
        watcher.detach();
    } else {
        watcher.join();
    }
    std::lock_guard lock(connectionLock_);
    for (auto& [number, connection] : connections_) {
        connection.sink->Release();
    }
    connections_.clear();
}

void StoreState::addWatches() {
    {
        std::lock_guard lock(filesLock_);
        watching_ = true;
        // Listings made before the watch may miss what changed since.
        files_.clear();
    }
    for (const FolderInfo& folder : scanFolders()) {
        bool watched = true;
        for (const char* sub : {"new", "cur"}) {
            const fs::path path = folderPath(folder.dir) / sub;
            const int wd = inotify_->watch(path.string(), IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                                              IN_MOVED_TO | IN_ONLYDIR);
            if (wd >= 0) {
                watchedDirs_[wd] = folder.dir;
            } else {
                watched = false;
            }
        }
        // Looked at once watched, so nothing made in between goes unseen.
        const FolderLook look = FolderLook::take(folderPath(folder.dir));
        std::lock_guard lock(filesLock_);
        watchLooks_[folder.dir] = look;
        if (watched) {
            watched_.insert(folder.dir);
        }
    }
}

void StoreState::indexWatched(const std::string& dir) {
    {
        std::lock_guard lock(filesLock_);
        if (watched_.count(dir) == 0 || files_.count(dir) != 0) {
            return;
        }
    }
    FolderFiles listed = placesIn(folderPath(dir));
    std::lock_guard lock(filesLock_);
    if (files_.emplace(dir, std::move(listed)).second) {
        listedOnly_.insert(dir);
    }
}

void StoreState::watch() {
    const auto handle = [this](const platform::shell::FolderEvent& event) { this->handle(event); };
    for (;;) {
        pollfd fds[2] = {{inotify_->fd(), POLLIN, 0}, {stop_.get(), POLLIN, 0}};
        int ready = ::poll(fds, 2, inotify_->movesPending() ? kMovePairingMs : -1);
        if (ready < 0 && errno != EINTR) {
            return;
        }
        if ((fds[1].revents & POLLIN) != 0) {
            return;
        }
        if ((fds[0].revents & POLLIN) != 0) {
            inotify_->read(handle);
        }
        inotify_->endMoves(std::chrono::milliseconds(kMovePairingMs), handle);
    }
}

// The message a file of a watched new/ or cur/ stands for; false for
// folders and hidden files.
bool StoreState::messageOf(int watch, const std::string& path, bool isFolder, Place& place) const {
    const auto folder = watchedDirs_.find(watch);
    const std::size_t slash = path.rfind('/');
    const std::string name = path.substr(slash + 1);
    if (isFolder || name.empty() || name[0] == '.' || folder == watchedDirs_.end() ||
        slash == std::string::npos) {
        return false;
    }
    std::string flags;
    splitFileName(name, place.unique, flags);
    place.dir = folder->second;
    place.relative = fs::path(path.substr(0, slash)).filename().string() + "/" + name;
    return true;
}

// Records a message file that appeared; answers what it is to the sinks:
// new, the same message under another name, or (0) already reported by a
// reading of the folders.
ULONG StoreState::arrive(const Place& place) {
    indexWatched(place.dir);
    std::lock_guard lock(filesLock_);
    const std::string before = files_[place.dir].put(place.relative);
    if (before.empty() || (before == place.relative && listedOnly_.count(place.dir) != 0)) {
        return fnevObjectCreated;
    }
    return before == place.relative ? 0 : fnevObjectModified;
}

// Forgets a message file that went; false when that file was not the
// message's (a copy gone, or gone already by a reading of the folders).
bool StoreState::leave(const Place& place) {
    indexWatched(place.dir);
    std::lock_guard lock(filesLock_);
    auto folder = files_.find(place.dir);
    if (folder == files_.end()) {
        return false;
    }
    // A listing after the file went no longer holds it: the message went
    // unless it lies elsewhere in the folder.
    return folder->second.erase(place.relative) ||
           (listedOnly_.count(place.dir) != 0 && folder->second.find(place.unique).empty());
}

void StoreState::handle(const platform::shell::FolderEvent& event) {
    using Kind = platform::shell::FolderEvent::Kind;
    Place to;
    Place from;
    const bool isMessage = messageOf(event.watch, event.path, event.isFolder, to);
    switch (event.kind) {
    case Kind::created:
    case Kind::movedIn:
        if (const ULONG arrival = isMessage ? arrive(to) : 0) {
            deliver(arrival, to.dir, to.unique);
        }
        break;
    case Kind::deleted:
    case Kind::movedOut:
        if (isMessage && leave(to)) {
            deliver(fnevObjectDeleted, to.dir, to.unique);
        }
        break;
    case Kind::moved: {
        const bool left =
            messageOf(event.fromWatch, event.from, event.isFolder, from) && leave(from);
        const ULONG arrival = isMessage ? arrive(to) : 0;
        if (left && arrival == fnevObjectCreated) {
            if (from.dir == to.dir && from.unique == to.unique) {
                // From new/ to cur/, or new flags: the same message.
                deliver(fnevObjectModified, to.dir, to.unique);
            } else {
                deliver(fnevObjectMoved, to.dir, to.unique, from.dir, from.unique);
            }
            break;
        }
        if (left) {
            deliver(fnevObjectDeleted, from.dir, from.unique);
        }
        if (arrival != 0) {
            deliver(arrival, to.dir, to.unique);
        }
        break;
    }
    case Kind::overflow:
        rescan();
        break;
    case Kind::watchEnded:
        break;
    }
}

// The kernel dropped events: the watched folders are read again and what
// differs from the last report goes to the sinks. Events queued after the
// overflow then find their change known already and are not sent twice.
void StoreState::rescan() {
    std::set<std::string> dirs;
    for (const auto& [watch, dir] : watchedDirs_) {
        dirs.insert(dir);
    }
    for (const std::string& dir : dirs) {
        std::vector<std::pair<ULONG, std::string>> changes;
        FolderLook began;
        bool indexed = false;
        {
            std::lock_guard lock(filesLock_);
            indexed = files_.count(dir) != 0;
            began = watchLooks_[dir];
        }
        if (indexed) {
            FolderFiles now = placesIn(folderPath(dir));
            std::lock_guard lock(filesLock_);
            FolderFiles& before = files_[dir];
            differences(before, now, changes);
            before = std::move(now);
            listedOnly_.erase(dir);
        } else if (!FolderLook::take(folderPath(dir)).unchangedSince(began)) {
            // Not indexed yet: what changed since its watch began is what
            // came or was renamed since then (its time says so); a message
            // that went meanwhile is found at the next start.
            constexpr std::int64_t kTickNs = 20'000'000;
            std::vector<FileEntry> listing = listMessages(folderPath(dir), true);
            for (const FileEntry& file : listing) {
                if (file.changedNs >= began.takenAt - kTickNs) {
                    changes.emplace_back(fnevObjectCreated, file.unique);
                }
            }
            FolderFiles now = filesOf(listing);
            std::lock_guard lock(filesLock_);
            files_[dir] = std::move(now);
            listedOnly_.erase(dir);
        }
        for (const auto& [eventType, unique] : changes) {
            deliver(eventType, dir, unique);
        }
    }
}

// What tells before's messages into now's, as notices: the messages gone
// first, then those new or under another name.
void StoreState::differences(const FolderFiles& before, const FolderFiles& now,
                             std::vector<std::pair<ULONG, std::string>>& changes) {
    const std::vector<std::string> old = before.places();
    const std::vector<std::string> current = now.places();
    const auto uniqueOf = [](std::string_view place) {
        return std::string(FolderFiles::uniqueOf(place.substr(place.find('/') + 1)));
    };
    std::vector<std::pair<ULONG, std::string>> arrivals;
    std::size_t i = 0;
    std::size_t k = 0;
    while (i < old.size() || k < current.size()) {
        const std::string was = i < old.size() ? uniqueOf(old[i]) : std::string();
        const std::string is = k < current.size() ? uniqueOf(current[k]) : std::string();
        if (k == current.size() || (i < old.size() && was < is)) {
            changes.emplace_back(fnevObjectDeleted, was);
            ++i;
        } else if (i == old.size() || is < was) {
            arrivals.emplace_back(fnevObjectCreated, is);
            ++k;
        } else {
            if (old[i] != current[k]) {
                arrivals.emplace_back(fnevObjectModified, is);
            }
            ++i;
            ++k;
        }
    }
    changes.insert(changes.end(), arrivals.begin(), arrivals.end());
}

void StoreState::deliver(ULONG eventType, const std::string& dir, const std::string& unique,
                         const std::string& oldDir, const std::string& oldUnique) {
    bool moved = eventType == fnevObjectMoved;
    engine::ObjectNotice notice{eventType,
                                MAPI_MESSAGE,
                                messageId(dir, unique),
                                folderIdOfDir(dir),
                                moved ? messageId(oldDir, oldUnique) : Bytes{},
                                moved ? folderIdOfDir(oldDir) : Bytes{}};
    NOTIFICATION notification = notice.notification();
    const Bytes& parent = notice.parentId;
    const Bytes& oldParent = notice.oldParentId;
    std::lock_guard delivery(deliveryLock_);
    std::vector<IMAPIAdviseSink*> sinks;
    {
        std::lock_guard lock(connectionLock_);
        for (const auto& [number, connection] : connections_) {
            bool inScope = connection.scope.empty() || connection.scope == parent ||
                           (moved && connection.scope == oldParent);
            if ((connection.mask & eventType) != 0 && inScope) {
                sinks.push_back(connection.sink);
            }
        }
    }
    for (IMAPIAdviseSink* sink : sinks) {
        sink->OnNotify(1, &notification);
    }
}

namespace {

class AttachmentBackend : public engine::AttachmentBackend {
public:
    AttachmentBackend(std::shared_ptr<MimeMessage> message, ULONG number, PropertyBag row)
        : message_(std::move(message)), number_(number), row_(std::move(row)) {}

    HRESULT properties(PropertyBag& out) override {
        out = row_;
        return S_OK;
    }
    HRESULT openData(IStream** stream) override {
        return message_->openAttachmentData(number_, stream);
    }
    HRESULT embeddedMessage(std::shared_ptr<engine::MessageBackend>& out) override;

private:
    std::shared_ptr<MimeMessage> message_;
    ULONG number_;
    PropertyBag row_;
};

// A message without a Date header counts as delivered when its file was
// written, not when it was last moved.
const OwnedProp* deliveryFallback(const PropertyBag& identity) {
    const OwnedProp* modified = identity.find(PR_LAST_MODIFICATION_TIME);
    return modified != nullptr ? modified : identity.find(PR_CREATION_TIME);
}

class MessageBackend : public engine::MessageBackend {
public:
    MessageBackend(std::shared_ptr<MimeMessage> message, PropertyBag identity)
        : message_(std::move(message)), identity_(std::move(identity)) {}

    // A crawl reads a message's properties several times over (its
    // identifier, its body, each table's label): they are decoded from the
    // parsed message once.
    HRESULT properties(PropertyBag& out) override {
        std::call_once(propertiesOnce_, [this] {
            properties_ = identity_;
            message_->fillProperties(properties_, false);
            if (properties_.find(PR_MESSAGE_DELIVERY_TIME) == nullptr &&
                deliveryFallback(identity_)) {
                properties_.set(PR_MESSAGE_DELIVERY_TIME, deliveryFallback(identity_)->value);
            }
        });
        out = properties_;
        return S_OK;
    }
    HRESULT recipients(std::vector<PropertyBag>& out) override {
        out = message_->recipients();
        return S_OK;
    }
    HRESULT attachments(std::vector<PropertyBag>& out) override {
        out = rows();
        return S_OK;
    }
    HRESULT attachment(ULONG number, std::shared_ptr<engine::AttachmentBackend>& out) override {
        for (const PropertyBag& row : rows()) {
            if (static_cast<ULONG>(row.number(PR_ATTACH_NUM, -1)) == number) {
                out = std::make_shared<AttachmentBackend>(message_, number, row);
                return S_OK;
            }
        }
        return MAPI_E_NOT_FOUND;
    }

private:
    const std::vector<PropertyBag>& rows() {
        std::call_once(rowsOnce_, [this] {
            const OwnedProp* delivered = deliveryFallback(identity_);
            FILETIME time =
                delivered != nullptr ? std::get<FILETIME>(delivered->value) : FILETIME{};
            rows_ = message_->attachmentRows(time);
        });
        return rows_;
    }

    std::shared_ptr<MimeMessage> message_;
    PropertyBag identity_;
    std::once_flag propertiesOnce_;
    PropertyBag properties_;
    std::once_flag rowsOnce_;
    std::vector<PropertyBag> rows_;
};

HRESULT AttachmentBackend::embeddedMessage(std::shared_ptr<engine::MessageBackend>& out) {
    std::shared_ptr<MimeMessage> inner;
    if (HRESULT hr = message_->embeddedMessage(number_, inner); FAILED(hr)) {
        return hr;
    }
    PropertyBag identity;
    identity.set(PR_OBJECT_TYPE, LONG{MAPI_MESSAGE});
    if (const OwnedProp* created = row_.find(PR_CREATION_TIME)) {
        identity.set(PR_CREATION_TIME, created->value);
    }
    out = std::make_shared<MessageBackend>(std::move(inner), std::move(identity));
    return S_OK;
}

// When the message came into its folder: a move (mv, a mail client's
// refile) keeps the file's modification time but sets its change time, so
// the later of the two, which a catch-up crawl compares with the time it
// stopped at. modified is the file's own time, which a move keeps: when it
// was delivered.
FILETIME storedTime(int fd, LONG& size, FILETIME& modified) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        size = 0;
        modified = fileTimeFromUnixSeconds(0);
        return modified;
    }
    size = static_cast<LONG>(std::min<off_t>(info.st_size, 0x7FFFFFFF));
    modified = fileTimeFromUnixSeconds(info.st_mtim.tv_sec);
    return fileTimeFromUnixSeconds(std::max(info.st_mtim.tv_sec, info.st_ctim.tv_sec));
}

class FolderBackend : public engine::FolderBackend {
public:
    FolderBackend(std::shared_ptr<StoreState> state, FolderInfo info)
        : state_(std::move(state)), info_(std::move(info)) {}

    HRESULT properties(PropertyBag& out) override {
        out.set(PR_ENTRYID, state_->folderId(info_))
            .set(PR_RECORD_KEY, state_->folderId(info_))
            .set(PR_DISPLAY_NAME_A, info_.displayName)
            .set(PR_OBJECT_TYPE, LONG{MAPI_FOLDER})
            .set(PR_STORE_ENTRYID, state_->entryId(kStoreKind));
        if (info_.kind == kFolderKind) {
            out.set(PR_CONTAINER_CLASS_A, std::string("IPF.Note"));
            out.set(PR_PARENT_ENTRYID, info_.topLevel ? state_->entryId(kTopKind)
                                                      : state_->folderIdOfDir(info_.parentDir));
        } else if (info_.kind == kTopKind) {
            out.set(PR_PARENT_ENTRYID, state_->entryId(kRootKind));
        }
        return S_OK;
    }

    HRESULT children(std::vector<std::shared_ptr<engine::FolderBackend>>& out) override {
        if (info_.kind == kRootKind) {
            out.push_back(std::make_shared<FolderBackend>(
                state_, FolderInfo{kTopKind, "", "Top of Information Store", "", false}));
            return S_OK;
        }
        for (FolderInfo& folder : state_->scanFolders()) {
            bool mine =
                info_.kind == kTopKind
                    ? folder.topLevel
                    : (!folder.topLevel && folder.parentDir == info_.dir && !info_.dir.empty());
            if (mine) {
                out.push_back(std::make_shared<FolderBackend>(state_, std::move(folder)));
            }
        }
        return S_OK;
    }

    // The listing reads names and file times only, when the table is first
    // read; a message is read when its row is handed out (completeListed),
    // so a folder of any size opens at the cost of its directories.
    HRESULT contents(std::vector<PropertyBag>&) override { return S_OK; }

    engine::RowCompletion contentsCompletion() override {
        PropertyBag alike;
        alike.set(PR_MESSAGE_CLASS_A, std::string(kListedClass));
        return {{PR_ENTRYID, PR_CREATION_TIME, PR_MESSAGE_FLAGS, PR_MESSAGE_CLASS_A},
                [state = state_, info = info_](PropertyBag& row) {
                    FolderBackend(state, info).completeListed(row);
                },
                // The crawl's listing lives with the table.
                [state = state_, info = info_,
                 held = std::make_shared<std::shared_ptr<const FolderFiles>>()](
                    const FILETIME* createdAfter, bool countOnly) {
                    return FolderBackend(state, info).listedRows(createdAfter, countOnly, *held);
                },
                // A folder of any size is counted with no row made, from the
                // watch's index or at the cost of reading its directories.
                [state = state_, info = info_]() -> std::size_t {
                    return info.kind == kFolderKind ? state->messageCount(info.dir) : 0;
                },
                std::move(alike),
                // A batch's messages are read and parsed side by side: each
                // is a file of its own and needs nothing of the others.
                [state = state_, info = info_](std::span<PropertyBag> rows) {
                    const FolderBackend folder(state, info);
                    runSideBySide(rows.size(), helpersFor(rows.size()),
                                  [&](std::size_t i) { folder.completeListed(rows[i]); });
                },
                // A row read for its identifiers and class alone (as the
                // messages still in a folder are named) costs its message's
                // header block, not the whole message.
                {PR_ENTRYID, PR_LONGTERM_ENTRYID_FROM_TABLE, PR_MESSAGE_CLASS_A},
                [state = state_, info = info_](std::span<PropertyBag> rows, bool presumed) {
                    const FolderBackend folder(state, info);
                    if (!presumed) {
                        for (PropertyBag& row : rows) {
                            nameLongTerm(row);
                        }
                        return;
                    }
                    runSideBySide(rows.size(), helpersFor(rows.size()),
                                  [&](std::size_t i) { folder.confirmListed(rows[i]); });
                },
                {PropertyBag().set(PR_MESSAGE_CLASS_A, std::string(kNoteClass)),
                 PropertyBag().set(PR_MESSAGE_CLASS_A, std::string(kReportClass))}};
    }

    // Rows to be counted alone come from the directories' entries without a
    // look at each file.
    // The rows to be read keep their listing in held, where the store
    // finds the messages' files while held lives.
    std::vector<PropertyBag> listedRows(const FILETIME* createdAfter, bool countOnly,
                                        std::shared_ptr<const FolderFiles>& held) const {
        std::vector<PropertyBag> out;
        if (info_.kind != kFolderKind) {
            return out;
        }
        const std::int64_t after =
            createdAfter != nullptr ? unixSecondsFromFileTime(*createdAfter) : 0;
        std::vector<FileEntry> files =
            countOnly ? listMessages(state_->folderPath(info_.dir))
                      : state_->listForCrawl(info_.dir, createdAfter != nullptr ? &after : nullptr);
        if (createdAfter == nullptr) {
            state_->rememberFiles(info_.dir, files);
        }
        if (!countOnly) {
            held = std::make_shared<const FolderFiles>(filesOf(files));
            state_->keepCrawlListing(info_.dir, held);
        }
        out.reserve(files.size());
        for (FileEntry& file : files) {
            out.push_back(listedRow(file, !countOnly));
            // Each name's memory is free for the rows that follow: a large
            // folder never holds its names and its rows whole at once.
            file = FileEntry();
        }
        return out;
    }

    // What the listing knows of a message: its identity, its file's time
    // when timed, whether it was read, and that it is mail (a report is
    // known as one once read).
    PropertyBag listedRow(const FileEntry& file, bool timed) const {
        PropertyBag bag;
        bag.reserve(4);
        bag.set(PR_ENTRYID, state_->messageId(info_.dir, file.unique))
            .set(PR_MESSAGE_FLAGS, static_cast<LONG>(file.read ? MSGFLAG_READ : 0))
            .set(PR_MESSAGE_CLASS_A, std::string(kListedClass));
        if (timed) {
            bag.set(PR_CREATION_TIME, fileTimeFromUnixSeconds(file.changed));
        }
        return bag;
    }

    // The whole row of a listed message; one gone since the listing stays
    // as listed, and opening it then finds nothing.
    void completeListed(PropertyBag& row) const {
        FileEntry file;
        platform::UniqueFd fd;
        if (!openListed(row, file, fd)) {
            return;
        }
        const std::string& unique = file.unique;
        PropertyBag full = identity(file, fd.get());
        // The time the table was restricted and sorted by stays the row's.
        if (const OwnedProp* listed = row.find(PR_CREATION_TIME)) {
            full.set(PR_CREATION_TIME, listed->value);
        }
        struct stat parsed {};
        const bool known = ::fstat(fd.get(), &parsed) == 0;
        auto message = MimeMessage::fromFile(fd.release());
        message->fillProperties(full, true);
        completeRow(full, message->hasAttachments());
        row = std::move(full);
        if (known) {
            state_->parsed().keep(info_.dir + "/" + unique, parsed, std::move(message));
        }
    }

    // A listed row's class as its message gives it, and its identifier
    // named long-term, as completing it would give them; one gone since the
    // listing stays as listed, as completeListed leaves it.
    void confirmListed(PropertyBag& row) const {
        FileEntry file;
        platform::UniqueFd fd;
        if (!openListed(row, file, fd)) {
            return;
        }
        row.set(PR_MESSAGE_CLASS_A, MimeMessage::headedClass(fd.release()));
        nameLongTerm(row);
    }

    // The store's identifiers are long-term already.
    static void nameLongTerm(PropertyBag& row) {
        if (const OwnedProp* id = row.find(PR_ENTRYID)) {
            row.set(PR_LONGTERM_ENTRYID_FROM_TABLE, id->value);
        }
    }

    PropertyBag identity(const FileEntry& file, int fd) const {
        LONG size = 0;
        FILETIME modified{};
        FILETIME time = storedTime(fd, size, modified);
        Bytes id = state_->messageId(info_.dir, file.unique);
        PropertyBag bag;
        bag.set(PR_ENTRYID, id)
            .set(PR_LONGTERM_ENTRYID_FROM_TABLE, id)
            .set(PR_RECORD_KEY, id)
            .set(PR_PARENT_ENTRYID, state_->folderIdOfDir(info_.dir))
            .set(PR_STORE_ENTRYID, state_->entryId(kStoreKind))
            .set(PR_OBJECT_TYPE, LONG{MAPI_MESSAGE})
            .set(PR_MESSAGE_SIZE, size)
            .set(PR_CREATION_TIME, time)
            .set(PR_LAST_MODIFICATION_TIME, modified)
            .set(PR_MESSAGE_FLAGS, static_cast<LONG>(file.read ? MSGFLAG_READ : 0))
            .set(PR_MESSAGE_FILE_A, (state_->folderPath(info_.dir) / file.relative).string());
        return bag;
    }

    // The file of a listed row's message, when it is still there.
    bool openListed(const PropertyBag& row, FileEntry& file, platform::UniqueFd& fd) const {
        char kind = 0;
        std::string payload;
        const OwnedProp* id = row.find(PR_ENTRYID);
        const auto* bytes = id != nullptr ? std::get_if<Bytes>(&id->value) : nullptr;
        if (bytes == nullptr || !state_->decode(*bytes, kind, payload) || kind != kMessageKind) {
            return false;
        }
        return SUCCEEDED(
            state_->openMessageFile(info_.dir, payload.substr(payload.rfind('/') + 1), file, fd));
    }

    static void completeRow(PropertyBag& row, bool hasAttachments) {
        if (hasAttachments) {
            row.set(PR_MESSAGE_FLAGS,
                    static_cast<LONG>(static_cast<ULONG>(row.number(PR_MESSAGE_FLAGS)) |
                                      MSGFLAG_HASATTACH));
        }
        if (row.find(PR_MESSAGE_DELIVERY_TIME) == nullptr) {
            row.set(PR_MESSAGE_DELIVERY_TIME, deliveryFallback(row)->value);
        }
    }

private:
    std::shared_ptr<StoreState> state_;
    FolderInfo info_;
};

class StoreBackend : public engine::StoreBackend {
public:
    explicit StoreBackend(std::shared_ptr<StoreState> state) : state_(std::move(state)) {}

    HRESULT properties(PropertyBag& out) override {
        out.set(PR_ENTRYID, state_->entryId(kStoreKind))
            .set(PR_RECORD_KEY, state_->entryId(kStoreKind))
            .set(PR_DISPLAY_NAME_A, state_->displayName())
            .set(PR_MDB_PROVIDER, Bytes{'O', 'R', 'V', 'M', 'D', 'I', 'R'})
            .set(PR_OBJECT_TYPE, LONG{MAPI_STORE})
            .set(PR_DEFAULT_STORE, state_->isDefault())
            .set(PR_IPM_SUBTREE_ENTRYID, state_->entryId(kTopKind));
        // Mail is received into and sent from the profile's default store;
        // the others are archives, whose Inbox and Sent are folders like
        // any other.
        if (auto sent = state_->specialDir(kSentNames, std::size(kSentNames));
            sent && state_->isDefault()) {
            out.set(PR_IPM_SENTMAIL_ENTRYID, state_->folderIdOfDir(*sent));
        }
        if (auto trash = state_->specialDir(kTrashNames, std::size(kTrashNames))) {
            out.set(PR_IPM_WASTEBASKET_ENTRYID, state_->folderIdOfDir(*trash));
        }
        return S_OK;
    }

    HRESULT open(const Bytes& entryId, engine::OpenedEntry& out) override {
        if (entryId.empty()) {
            out.folder =
                std::make_shared<FolderBackend>(state_, FolderInfo{kRootKind, "", "", "", false});
            return S_OK;
        }
        char kind = 0;
        std::string payload;
        if (!state_->decode(entryId, kind, payload)) {
            return MAPI_E_INVALID_ENTRYID;
        }
        switch (kind) {
        case kRootKind:
            out.folder =
                std::make_shared<FolderBackend>(state_, FolderInfo{kRootKind, "", "", "", false});
            return S_OK;
        case kTopKind:
            out.folder = std::make_shared<FolderBackend>(
                state_, FolderInfo{kTopKind, "", "Top of Information Store", "", false});
            return S_OK;
        case kFolderKind: {
            if (!validFolderDir(payload)) {
                return MAPI_E_INVALID_ENTRYID;
            }
            auto info = state_->folderOfDir(payload);
            if (!info) {
                return MAPI_E_NOT_FOUND;
            }
            out.folder = std::make_shared<FolderBackend>(state_, std::move(*info));
            return S_OK;
        }
        case kMessageKind:
            return openMessage(payload, out);
        default:
            return MAPI_E_INVALID_ENTRYID;
        }
    }

    HRESULT receiveFolder(const std::string&, Bytes& entryId) override {
        if (!state_->isDefault()) {
            return MAPI_E_NOT_FOUND;
        }
        entryId = state_->folderIdOfDir("");
        return S_OK;
    }

    HRESULT advise(const Bytes& entryId, ULONG eventMask, IMAPIAdviseSink* sink,
                   ULONG& connection) override {
        return state_->advise(entryId, eventMask, sink, connection);
    }
    HRESULT unadvise(ULONG connection) override { return state_->unadvise(connection); }

    // A profile's folder that is missing or is no Maildir was most likely
    // mistyped: the store does not open, and says which folder it is.
    HRESULT available(std::string& why) override {
        const fs::path root = state_->folderPath("");
        struct stat info {};
        if (::stat(root.c_str(), &info) != 0) {
            const bool missing = errno == ENOENT || errno == ENOTDIR;
            why = "the folder " + root.string() +
                  (missing ? " does not exist"
                           : " cannot be read: " + std::string(std::strerror(errno)));
            return missing ? MAPI_E_NOT_FOUND : MAPI_E_NO_ACCESS;
        }
        struct stat cur {};
        struct stat fresh {};
        if (!S_ISDIR(info.st_mode) || ::stat((root / "cur").c_str(), &cur) != 0 ||
            ::stat((root / "new").c_str(), &fresh) != 0 || !S_ISDIR(cur.st_mode) ||
            !S_ISDIR(fresh.st_mode)) {
            why =
                "the folder " + root.string() + " is not a Maildir (it has no cur and new folders)";
            return MAPI_E_INVALID_OBJECT;
        }
        why.clear();
        return S_OK;
    }

private:
    HRESULT openMessage(const std::string& payload, engine::OpenedEntry& out) {
        std::size_t slash = payload.rfind('/');
        if (slash == std::string::npos) {
            return MAPI_E_INVALID_ENTRYID;
        }
        std::string dir = payload.substr(0, slash);
        std::string unique = payload.substr(slash + 1);
        if (!validFolderDir(dir) || !validUnique(unique)) {
            return MAPI_E_INVALID_ENTRYID;
        }
        // A folder that is not there has no file to open: the tree is not
        // read again for each message.
        FileEntry file;
        platform::UniqueFd fd;
        if (HRESULT hr = state_->openMessageFile(dir, unique, file, fd); FAILED(hr)) {
            return hr;
        }
        FolderBackend folder(state_, FolderInfo{kFolderKind, dir, {}, {}, false});
        PropertyBag identity = folder.identity(file, fd.get());
        struct stat opened {};
        std::shared_ptr<MimeMessage> message;
        if (::fstat(fd.get(), &opened) == 0) {
            message = state_->parsed().take(payload, opened);
        }
        if (!message) {
            message = MimeMessage::fromFile(fd.release());
        }
        FolderBackend::completeRow(identity, message->hasAttachments());
        out.message = std::make_shared<MessageBackend>(std::move(message), std::move(identity));
        return S_OK;
    }

    std::shared_ptr<StoreState> state_;
};

} // namespace

std::string decodeFolderName(const std::string& name) {
    std::string decoded;
    if (name.find('&') != std::string::npos && decodeModifiedUtf7(name, decoded)) {
        return decoded;
    }
    return name;
}

std::shared_ptr<engine::StoreBackend> openMaildirStore(std::shared_ptr<StoreState> state) {
    return std::make_shared<StoreBackend>(std::move(state));
}

std::shared_ptr<StoreState> makeStoreState(const std::string& displayName, const fs::path& root,
                                           bool isDefault, const fs::path& lookFolder) {
    return std::make_shared<StoreState>(displayName, root, isDefault, lookFolder);
}

Bytes storeEntryIdOf(const StoreState& state) {
    return state.entryId(kStoreKind);
}

} // namespace orvane::platform::mapi::maildir
