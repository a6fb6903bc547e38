#pragma once

// File changes below a set of folders, in the shape the desktop watcher's
// callers expect of the shell's change notifications: renames and moves of
// files and folders, created files, and deletions as moves into the user's
// trash. Built on inotify, watching every folder below the roots.
//
// Errors are std::error_code values of the system category.

#include <filesystem>
#include <memory>
#include <orvane/platform/shell/InotifyReader.h>
#include <string>
#include <system_error>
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

class ChangeNotifier {
public:
    // Watches every folder below each root, without following symbolic
    // links and leaving out hidden folders (names starting with '.') below
    // a root, which hold caches and settings that change all the time; and
    // the trash folder itself (not what lies in it), so that moves into and
    // out of it pair up. Roots that do not exist are skipped.
    static std::error_code open(const std::vector<std::filesystem::path>& roots,
                                const std::filesystem::path& trashFiles,
                                std::unique_ptr<ChangeNotifier>& notifier);
    ~ChangeNotifier();
    ChangeNotifier(const ChangeNotifier&) = delete;
    ChangeNotifier& operator=(const ChangeNotifier&) = delete;

    // Readable when changes are waiting.
    int fd() const { return reader_->fd(); }
    // Takes every change waiting, without blocking beyond the moment it
    // takes the second half of a move to arrive, and appends them in order.
    void readChanges(std::vector<ShellChange>& changes);
    // Folders being watched.
    std::size_t watchCount() const { return reader_->folders().size(); }

    ChangeNotifier(std::unique_ptr<InotifyReader> reader, std::vector<std::filesystem::path> roots,
                   std::filesystem::path trashFiles);

private:
    void watchTree(const std::filesystem::path& folder);
    void watchFolder(const std::filesystem::path& folder);
    bool isWatchable(const std::filesystem::path& folder) const;
    bool inTrash(const std::string& path) const;
    void handle(const FolderEvent& event, std::vector<ShellChange>& changes);
    void finishMove(const FolderEvent& move, std::vector<ShellChange>& changes);

    std::unique_ptr<InotifyReader> reader_;
    std::vector<std::filesystem::path> roots_;
    std::filesystem::path trashFiles_;
};

} // namespace orvane::platform::shell
