#include "orvane/platform/shell/ChangeNotifier.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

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

bool isBelow(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

bool isSameOrBelow(const std::string& path, const std::string& folder) {
    return path == folder || isBelow(path, folder);
}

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

struct ChangeNotifier::PendingMove {
    std::uint32_t cookie = 0;
    std::string path;
    bool folder = false;
};

std::error_code ChangeNotifier::open(const std::vector<fs::path>& roots, const fs::path& trashFiles,
                                     std::unique_ptr<ChangeNotifier>& notifier) {
    UniqueFd fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!fd) {
        return {errno, std::system_category()};
    }
    notifier = std::make_unique<ChangeNotifier>(std::move(fd), roots, trashFiles);
    for (const auto& root : notifier->roots_) {
        notifier->watchTree(root);
    }
    const auto& trash = notifier->trashFiles_;
    if (!trash.empty()) {
        const int wd = ::inotify_add_watch(notifier->fd(), trash.c_str(), kTrashMask);
        if (wd >= 0) {
            notifier->folders_[wd] = trash.string();
        }
    }
    return {};
}

ChangeNotifier::ChangeNotifier(UniqueFd fd, std::vector<fs::path> roots, fs::path trashFiles)
    : fd_(std::move(fd)), roots_(std::move(roots)), trashFiles_(normalFolder(trashFiles)) {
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
    const int wd = ::inotify_add_watch(fd(), folder.c_str(), kFolderMask);
    if (wd >= 0) {
        folders_[wd] = folder.string();
    }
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

void ChangeNotifier::forgetTree(const std::string& folder) {
    for (auto it = folders_.begin(); it != folders_.end();) {
        if (isSameOrBelow(it->second, folder)) {
            ::inotify_rm_watch(fd(), it->first);
            it = folders_.erase(it);
        } else {
            ++it;
        }
    }
}

// A folder's watches follow it when it is renamed: the kernel keeps them on
// the same folders, only their paths change.
void ChangeNotifier::renameTree(const std::string& from, const std::string& to) {
    for (auto& [wd, path] : folders_) {
        if (isSameOrBelow(path, from)) {
            path = to + path.substr(from.size());
        }
    }
}

void ChangeNotifier::finishMove(const PendingMove& from, const std::string& to,
                                std::vector<ShellChange>& changes) {
    const bool intoTrash = inTrash(to) && !inTrash(from.path);
    if (intoTrash) {
        changes.push_back(
            {from.folder ? ShellEvent::removeFolder : ShellEvent::deleteItem, from.path, to});
        if (from.folder) {
            forgetTree(from.path);
        }
        return;
    }
    changes.push_back(
        {from.folder ? ShellEvent::renameFolder : ShellEvent::renameItem, from.path, to});
    if (!from.folder) {
        return;
    }
    if (inTrash(from.path) || !isWatchable(to)) {
        forgetTree(from.path);
        watchTree(to);
    } else {
        renameTree(from.path, to);
    }
}

void ChangeNotifier::unpairedMoveOut(const PendingMove& from) {
    if (from.folder) {
        forgetTree(from.path);
    }
}

bool ChangeNotifier::readEvents(int timeoutMs, std::vector<ShellChange>& changes) {
    if (timeoutMs > 0) {
        pollfd poll{fd(), POLLIN, 0};
        if (::poll(&poll, 1, timeoutMs) <= 0) {
            return false;
        }
    }
    alignas(inotify_event) std::array<char, 64 * 1024> buffer;
    const ssize_t length = ::read(fd(), buffer.data(), buffer.size());
    if (length <= 0) {
        return false;
    }
    for (ssize_t offset = 0; offset + static_cast<ssize_t>(sizeof(inotify_event)) <= length;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + offset);
        offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        if ((event->mask & IN_IGNORED) != 0) {
            folders_.erase(event->wd);
            continue;
        }
        const auto folder = folders_.find(event->wd);
        if (folder == folders_.end() || event->len == 0) {
            continue;
        }
        const std::string path = folder->second + "/" + event->name;
        const bool isFolder = (event->mask & IN_ISDIR) != 0;
        if ((event->mask & IN_MOVED_FROM) != 0) {
            pending_.push_back({event->cookie, path, isFolder});
        } else if ((event->mask & IN_MOVED_TO) != 0) {
            const auto from = std::find_if(pending_.begin(), pending_.end(), [&](const auto& p) {
                return p.cookie == event->cookie;
            });
            if (from != pending_.end()) {
                const PendingMove move = *from;
                pending_.erase(from);
                finishMove(move, path, changes);
            } else if (isFolder) {
                watchTree(path);
            } else if (!inTrash(path)) {
                changes.push_back({ShellEvent::create, path, {}});
            }
        } else if ((event->mask & IN_CREATE) != 0) {
            if (isFolder) {
                watchTree(path);
            } else {
                changes.push_back({ShellEvent::create, path, {}});
            }
        }
    }
    return true;
}

void ChangeNotifier::readChanges(std::vector<ShellChange>& changes) {
    while (readEvents(0, changes)) {
    }
    while (!pending_.empty() && readEvents(kMoveHalfWaitMs, changes)) {
    }
    for (const auto& move : pending_) {
        unpairedMoveOut(move);
    }
    pending_.clear();
}

} // namespace orvane::platform::shell
