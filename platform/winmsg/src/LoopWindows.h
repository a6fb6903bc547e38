#pragma once

#include "Inbox.h"
#include "orvane/platform/runtime/UniqueFd.h"

#include <map>
#include <memory>
#include <orvane/platform/winmsg/MessageLoop.h>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::platform::winmsg {

// One window of a loop: its procedure and its endpoint.
struct WindowEntry {
    WindowProc proc;
    std::shared_ptr<UniqueFd> socket; // shared with requests waiting for their reply
    std::string path;
    std::string classEntry;
};

// The windows of one loop: each one's endpoint in the runtime folder (in
// the loop's epoll set, tagged with the handle), its index entry for
// findWindow, and its handle among this process's windows.
class LoopWindows {
public:
    LoopWindows(int epoll, std::shared_ptr<Inbox> inbox)
        : epoll_(epoll), inbox_(std::move(inbox)) {}

    Result<Hwnd> create(std::string_view className, WindowProc proc);
    // False when the loop has no such window.
    bool destroy(Hwnd hwnd);
    // The window, or nullptr. The entry outlives a procedure that destroys
    // its own window.
    std::shared_ptr<WindowEntry> find(Hwnd hwnd) const;
    std::vector<Hwnd> handles() const;

private:
    int epoll_;
    std::shared_ptr<Inbox> inbox_;
    std::map<Hwnd, std::shared_ptr<WindowEntry>> windows_;
};

} // namespace orvane::platform::winmsg
