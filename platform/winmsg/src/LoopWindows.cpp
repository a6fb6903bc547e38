#include "LoopWindows.h"

#include "LocalWindows.h"
#include "RuntimeLayout.h"
#include "Transport.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::platform::winmsg {

Result<Hwnd> LoopWindows::create(std::string_view className, WindowProc proc) {
    const auto current = RuntimeLayout::forWindows();
    if (!current) {
        return {current.error, 0};
    }
    const RuntimeLayout& layout = current.value;
    const auto classFolder = layout.classFolder(className);
    if (!classFolder) {
        return {EINVAL, 0};
    }
    const auto hwnd = LocalWindows::instance().reserve(inbox_);
    if (!hwnd) {
        return {hwnd.error, 0};
    }
    auto entry = std::make_shared<WindowEntry>();
    entry->proc = std::move(proc);
    entry->path = layout.windowPath(hwnd.value);
    entry->classEntry = layout.classEntry(*classFolder, hwnd.value);
    auto fail = [&](int error) -> Result<Hwnd> {
        LocalWindows::instance().release(hwnd.value);
        return {error, 0};
    };
    auto socket = Transport::bind(entry->path);
    // A file under our handle can only be left over from a dead process
    // that had our pid.
    if (socket.error == EADDRINUSE && Transport::probe(entry->path) == ECONNREFUSED) {
        ::unlink(entry->path.c_str());
        socket = Transport::bind(entry->path);
    }
    if (!socket) {
        return fail(socket.error);
    }
    entry->socket = std::make_shared<UniqueFd>(std::move(socket.value));
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = hwnd.value;
    if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, entry->socket->get(), &event) != 0) {
        const int error = errno;
        ::unlink(entry->path.c_str());
        return fail(error);
    }
    // The index entry comes last, so findWindow never meets an unbound window.
    if (::mkdir(classFolder->c_str(), 0700) != 0 && errno != EEXIST) {
        const int error = errno;
        ::unlink(entry->path.c_str());
        return fail(error);
    }
    UniqueFd marker(
        ::open(entry->classEntry.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!marker) {
        const int error = errno;
        ::unlink(entry->path.c_str());
        return fail(error);
    }
    windows_.emplace(hwnd.value, std::move(entry));
    return hwnd;
}

bool LoopWindows::destroy(Hwnd hwnd) {
    const auto it = windows_.find(hwnd);
    if (it == windows_.end()) {
        return false;
    }
    const auto entry = it->second;
    windows_.erase(it);
    ::unlink(entry->classEntry.c_str());
    ::unlink(entry->path.c_str());
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, entry->socket->get(), nullptr);
    LocalWindows::instance().release(hwnd);
    return true;
}

std::shared_ptr<WindowEntry> LoopWindows::find(Hwnd hwnd) const {
    const auto it = windows_.find(hwnd);
    return it == windows_.end() ? nullptr : it->second;
}

std::vector<Hwnd> LoopWindows::handles() const {
    std::vector<Hwnd> handles;
    for (const auto& [hwnd, entry] : windows_) {
        handles.push_back(hwnd);
    }
    return handles;
}

} // namespace orvane::platform::winmsg
