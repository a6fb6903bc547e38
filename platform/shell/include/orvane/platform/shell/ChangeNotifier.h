#pragma once

// File changes below a set of folders, in the shape the desktop watcher's
// callers expect of the shell's change notifications: renames and moves of
// files and folders, created files, and deletions as moves into the user's
// trash. Built on inotify, watching every folder below the roots: a new
// folder is read once its watch is in place, so what was written into it
// before is reported too, and when the kernel's queue ran over, the folders
// are read again and what differs from what was known is reported.
//
// Errors are std::error_code values of the system category.

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <orvane/platform/shell/FolderSnapshot.h>
#include <orvane/platform/shell/InotifyReader.h>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace orvane::platform::shell {

// The numbers are those of the shell's change events.
enum class ShellEvent : std::uint32_t {
    renameItem = 0x1,       // a file got a new name or folder: old, new
    create = 0x2,           // a file appeared: its path
    deleteItem = 0x4,       // a file went into the trash: old path, its place in the trash
    removeFolder = 0x10,    // a folder went into the trash: old path, its place in the trash
    renameFolder = 0x20000, // a folder got a new name or parent: old, new
};

struct ShellChange {
    ShellEvent event;
    std::string first;
    std::string second; // empty when the event has one path

    bool operator==(const ShellChange&) const = default;
};

// When the first walk of the folders runs: before open returns, or on a
// thread of its own, so that a program starting over a large home goes on
// meanwhile (the walk reads every entry's identity: about a second for
// 60,000 files). The notifier waits for that thread before it reads
// changes, and the process's readiness signal is held until it is done.
enum class FirstWalk { beforeOpenReturns, inBackground };

class ChangeNotifier {
public:
    // Watches every folder below each root, without following symbolic
    // links and leaving out hidden folders (names starting with '.') below
    // a root, which hold caches and settings that change all the time; and
    // the trash folder itself (not what lies in it), so that moves into and
    // out of it pair up. Roots that do not exist are skipped. Mail is no
    // document: the leftOut folders (the mail stores) and every Maildir's
    // cur, new and tmp folders are left out with what lies below them.
    static std::error_code open(const std::vector<std::filesystem::path>& roots,
                                const std::filesystem::path& trashFiles,
                                std::unique_ptr<ChangeNotifier>& notifier,
                                FirstWalk walk = FirstWalk::beforeOpenReturns,
                                const std::vector<std::filesystem::path>& leftOut = {});
    ~ChangeNotifier();
    ChangeNotifier(const ChangeNotifier&) = delete;
    ChangeNotifier& operator=(const ChangeNotifier&) = delete;

    // Readable when changes are waiting.
    int fd() const { return reader_->fd(); }
    // Takes every change waiting, without blocking beyond the moment it
    // takes the second half of a move to arrive (or the first walk to end),
    // and appends them in order.
    void readChanges(std::vector<ShellChange>& changes);
    // Folders being watched, once the first walk is done.
    std::size_t watchCount();
    // The reader below, for tests to inject what the kernel sends only
    // under load.
    InotifyReader& reader();

    ChangeNotifier(std::unique_ptr<InotifyReader> reader, std::vector<std::filesystem::path> roots,
                   const std::filesystem::path& trashFiles,
                   std::vector<std::filesystem::path> leftOut = {});

private:
    // One entry of the folders: its path and what it is.
    struct Found {
        std::string path;
        FileIdentity identity;
        bool isFolder;
    };
    static std::vector<Found> entriesOf(const FolderSnapshot& snapshot,
                                        const std::map<int, std::string>& folders);

    void walkAll();
    void finishFirstWalk();
    void watchTree(const std::filesystem::path& folder, std::vector<ShellChange>* found);
    void watchTrash();
    void forgetTree(const std::string& folder);
    bool isWatchable(const std::filesystem::path& folder) const;
    bool isLeftOut(const std::string& folder) const;
    bool leaveOutFolderOf(const std::string& path);
    bool inTrash(const std::string& path) const;
    void handle(const FolderEvent& event, std::vector<ShellChange>& changes);
    void appeared(const FolderEvent& event, std::vector<ShellChange>& changes);
    void moved(const FolderEvent& move, std::vector<ShellChange>& changes);
    bool alreadyMoved(const FolderEvent& move) const;
    void reportMove(const std::string& from, const std::string& to, bool isFolder,
                    std::vector<ShellChange>& changes) const;
    void rescan(std::vector<ShellChange>& changes);
    void reportDifferences(const std::vector<Found>& before, std::vector<Found> now,
                           std::vector<ShellChange>& changes) const;

    std::unique_ptr<InotifyReader> reader_;
    std::vector<std::filesystem::path> roots_;
    std::filesystem::path trashFiles_;
    std::vector<std::filesystem::path> leftOut_;
    FolderSnapshot known_;
    // The first walk when it runs on a thread; everything above is its own
    // until it is joined.
    std::thread firstWalk_;
    std::atomic<bool> stopping_{false};
};

} // namespace orvane::platform::shell
