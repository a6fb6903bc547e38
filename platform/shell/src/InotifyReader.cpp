#include "orvane/platform/shell/InotifyReader.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace orvane::platform::shell {

namespace {

constexpr std::size_t kReadSize = 64 * 1024;

} // namespace

bool isBelow(std::string_view path, std::string_view folder) {
    return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

bool isSameOrBelow(std::string_view path, std::string_view folder) {
    return path == folder || isBelow(path, folder);
}

std::error_code InotifyReader::open(std::unique_ptr<InotifyReader>& reader) {
    UniqueFd fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!fd) {
        return {errno, std::system_category()};
    }
    reader = std::make_unique<InotifyReader>(std::move(fd));
    return {};
}

InotifyReader::InotifyReader(UniqueFd fd) : fd_(std::move(fd)) {}

int InotifyReader::watch(const std::string& folder, std::uint32_t mask) {
    const int wd = ::inotify_add_watch(fd(), folder.c_str(), mask);
    if (wd >= 0) {
        folders_[wd] = folder;
    }
    return wd;
}

void InotifyReader::unwatch(int watch) {
    if (folders_.erase(watch) != 0) {
        ::inotify_rm_watch(fd(), watch);
    }
}

std::vector<int> InotifyReader::unwatchTree(const std::string& folder) {
    std::vector<int> ended;
    for (auto it = folders_.begin(); it != folders_.end();) {
        if (isSameOrBelow(it->second, folder)) {
            ::inotify_rm_watch(fd(), it->first);
            ended.push_back(it->first);
            it = folders_.erase(it);
        } else {
            ++it;
        }
    }
    return ended;
}

void InotifyReader::renameTree(const std::string& from, const std::string& to) {
    for (auto& [wd, path] : folders_) {
        if (isSameOrBelow(path, from)) {
            path = to + path.substr(from.size());
        }
    }
}

bool InotifyReader::read(const Handler& handle, int waitMs) {
    if (!injected_.empty()) {
        const std::string records = std::move(injected_);
        injected_.clear();
        parse(records, handle);
        return true;
    }
    if (waitMs > 0) {
        pollfd poll{fd(), POLLIN, 0};
        if (::poll(&poll, 1, waitMs) <= 0) {
            return false;
        }
    }
    alignas(inotify_event) std::array<char, kReadSize> buffer;
    const ssize_t length = ::read(fd(), buffer.data(), buffer.size());
    if (length <= 0) {
        return false;
    }
    parse({buffer.data(), static_cast<std::size_t>(length)}, handle);
    return true;
}

void InotifyReader::parse(std::string_view records, const Handler& handle) {
    while (records.size() >= sizeof(inotify_event)) {
        inotify_event event;
        std::memcpy(&event, records.data(), sizeof event);
        records.remove_prefix(sizeof event);
        if (event.len > records.size()) {
            return;
        }
        // The name is padded with NULs to its record's length.
        const std::string_view padded = records.substr(0, event.len);
        records.remove_prefix(event.len);
        handleRecord(event.wd, event.mask, event.cookie, padded.substr(0, padded.find('\0')),
                     handle);
    }
}

void InotifyReader::handleRecord(int wd, std::uint32_t mask, std::uint32_t cookie,
                                 std::string_view name, const Handler& handle) {
    if ((mask & IN_Q_OVERFLOW) != 0) {
        pending_.clear();
        handle({FolderEvent::Kind::overflow, {}, {}, -1, -1, false});
        return;
    }
    const auto folder = folders_.find(wd);
    if (folder == folders_.end()) {
        return;
    }
    if ((mask & IN_IGNORED) != 0) {
        const std::string path = folder->second;
        folders_.erase(folder);
        handle({FolderEvent::Kind::watchEnded, path, {}, wd, -1, true});
        return;
    }
    if (name.empty()) {
        return; // an event of the watched folder itself
    }
    const std::string path = folder->second + "/" + std::string(name);
    const bool isFolder = (mask & IN_ISDIR) != 0;
    if ((mask & IN_MOVED_FROM) != 0) {
        pending_.push_back({cookie, path, wd, isFolder, std::chrono::steady_clock::now()});
    } else if ((mask & IN_MOVED_TO) != 0) {
        const auto from = std::find_if(pending_.begin(), pending_.end(),
                                       [&](const PendingMove& p) { return p.cookie == cookie; });
        if (from == pending_.end()) {
            handle({FolderEvent::Kind::movedIn, path, {}, wd, -1, isFolder});
            return;
        }
        const PendingMove move = *from;
        pending_.erase(from);
        handle({FolderEvent::Kind::moved, path, move.path, wd, move.watch, isFolder});
    } else if ((mask & IN_CREATE) != 0) {
        handle({FolderEvent::Kind::created, path, {}, wd, -1, isFolder});
    } else if ((mask & IN_DELETE) != 0) {
        handle({FolderEvent::Kind::deleted, path, {}, wd, -1, isFolder});
    }
}

void InotifyReader::endMoves(std::chrono::milliseconds age, const Handler& handle) {
    const auto now = std::chrono::steady_clock::now();
    std::vector<PendingMove> ended;
    std::erase_if(pending_, [&](const PendingMove& move) {
        if (now - move.at < age) {
            return false;
        }
        ended.push_back(move);
        return true;
    });
    for (const auto& move : ended) {
        handle({FolderEvent::Kind::movedOut, move.path, {}, move.watch, -1, move.isFolder});
    }
}

} // namespace orvane::platform::shell
