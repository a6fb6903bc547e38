#include "orvane/platform/shell/ChangeNotifier.h"

#include <sys/inotify.h>

namespace orvane::platform::shell {

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kFolderMask =
    IN_CREATE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;
constexpr std::uint32_t kTrashMask = IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR | IN_DONT_FOLLOW;
// The kernel queues both halves of a rename together, so the second half
// of a move is either already there or follows at once; a move out of the
// watched folders never gets one.
constexpr int kMoveHalfWaitMs = 20;

// Without "." or ".." parts and without a trailing separator, so that paths
// compare as texts.
fs::path normalFolder(const fs::path& folder) {
    fs::path normal = folder.lexically_normal();
    if (!normal.has_filename() && normal != normal.root_path()) {
        normal = normal.parent_path();
    }
    return normal;
}

} // namespace

std::error_code ChangeNotifier::open(const std::vector<fs::path>& roots, const fs::path& trashFiles,
                                     std::unique_ptr<ChangeNotifier>& notifier) {
    std::unique_ptr<InotifyReader> reader;
    if (const auto error = InotifyReader::open(reader)) {
        return error;
    }
    notifier = std::make_unique<ChangeNotifier>(std::move(reader), roots, trashFiles);
    for (const auto& root : notifier->roots_) {
        notifier->watchTree(root);
    }
    if (const auto& trash = notifier->trashFiles_; !trash.empty()) {
        notifier->reader_->watch(trash.string(), kTrashMask);
    }
    return {};
}

ChangeNotifier::ChangeNotifier(std::unique_ptr<InotifyReader> reader, std::vector<fs::path> roots,
                               fs::path trashFiles)
    : reader_(std::move(reader)), roots_(std::move(roots)), trashFiles_(normalFolder(trashFiles)) {
    for (auto& root : roots_) {
        root = normalFolder(root);
    }
}

ChangeNotifier::~ChangeNotifier() = default;

bool ChangeNotifier::isWatchable(const fs::path& folder) const {
    const std::string text = folder.string();
    if (inTrash(text) || text == trashFiles_.string()) {
        return false;
    }
    for (const auto& root : roots_) {
        const std::string rootText = root.string();
        if (text == rootText) {
            return true;
        }
        if (!isBelow(text, rootText)) {
            continue;
        }
        for (const auto& part : fs::path(text.substr(rootText.size() + 1))) {
            if (part.string().starts_with('.')) {
                return false;
            }
        }
        return true;
    }
    return false;
}

bool ChangeNotifier::inTrash(const std::string& path) const {
    return !trashFiles_.empty() && isBelow(path, trashFiles_.string());
}

void ChangeNotifier::watchFolder(const fs::path& folder) {
    reader_->watch(folder.string(), kFolderMask);
}

void ChangeNotifier::watchTree(const fs::path& folder) {
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(folder, error)) || !isWatchable(folder)) {
        return;
    }
    watchFolder(folder);
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied,
                                        error);
    for (const fs::recursive_directory_iterator end; !error && it != end; it.increment(error)) {
        // A directory iterator never follows a link into a folder.
        if (!it->is_directory(error) || it->is_symlink(error)) {
            continue;
        }
        if (!isWatchable(it->path())) {
            it.disable_recursion_pending();
            continue;
        }
        watchFolder(it->path());
    }
}

void ChangeNotifier::finishMove(const FolderEvent& move, std::vector<ShellChange>& changes) {
    const std::string& from = move.from;
    const std::string& to = move.path;
    const bool intoTrash = inTrash(to) && !inTrash(from);
    if (intoTrash) {
        changes.push_back(
            {move.isFolder ? ShellEvent::removeFolder : ShellEvent::deleteItem, from, to});
        if (move.isFolder) {
            reader_->unwatchTree(from);
        }
        return;
    }
    changes.push_back(
        {move.isFolder ? ShellEvent::renameFolder : ShellEvent::renameItem, from, to});
    if (!move.isFolder) {
        return;
    }
    if (inTrash(from) || !isWatchable(to)) {
        reader_->unwatchTree(from);
        watchTree(to);
    } else {
        reader_->renameTree(from, to);
    }
}

void ChangeNotifier::handle(const FolderEvent& event, std::vector<ShellChange>& changes) {
    using Kind = FolderEvent::Kind;
    switch (event.kind) {
    case Kind::moved:
        finishMove(event, changes);
        break;
    case Kind::movedOut:
        if (event.isFolder) {
            reader_->unwatchTree(event.path);
        }
        break;
    case Kind::movedIn:
    case Kind::created:
        if (event.isFolder) {
            watchTree(event.path);
        } else if (!inTrash(event.path)) {
            changes.push_back({ShellEvent::create, event.path, {}});
        }
        break;
    case Kind::deleted:
    case Kind::watchEnded:
    case Kind::overflow:
        break;
    }
}

void ChangeNotifier::readChanges(std::vector<ShellChange>& changes) {
    const auto handle = [&](const FolderEvent& event) { this->handle(event, changes); };
    while (reader_->read(handle)) {
    }
    while (reader_->movesPending() && reader_->read(handle, kMoveHalfWaitMs)) {
    }
    reader_->endMoves(std::chrono::milliseconds(0), handle);
}

} // namespace orvane::platform::shell
