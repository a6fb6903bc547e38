#pragma once

#include <orvane/platform/winmsg/Types.h>
#include <span>
#include <string_view>

namespace orvane::platform::winmsg {

// Calls that reach windows in this or another process of the same user.
// Windows of this process are reached through their loop's queue; all others
// through their endpoint in the runtime folder. Another process accepts only
// messages from WM_USER on, WM_COPYDATA (sent only) and registered messages;
// anything else meant for another process fails here already with EINVAL, as
// does a registered number that this process did not register itself.

// Queues the message without waiting for it to be handled. A window's queue
// in another process holds only a few datagrams until its loop takes them,
// so a post waits for room there, at most the default send timeout
// (ETIMEDOUT); ENOENT / ECONNREFUSED: no such window.
Status postMessage(Hwnd hwnd, Uint message, WParam wParam, LParam lParam);

// Waits for the window procedure's result, at most `timeoutMs`, so a hung
// receiver never hangs its sender (ETIMEDOUT).
Result<LResult> sendMessage(Hwnd hwnd, Uint message, WParam wParam, LParam lParam,
                            int timeoutMs = kDefaultSendTimeoutMs);

// Sends WM_COPYDATA: wParam is the sender's window (or whatever the caller
// passes), `kind` and `bytes` reach the receiver only for the duration of
// its window procedure. EMSGSIZE when the bytes do not fit in one datagram.
Result<LResult> sendCopyData(Hwnd hwnd, WParam wParam, std::uint32_t kind,
                             std::span<const std::byte> bytes,
                             int timeoutMs = kDefaultSendTimeoutMs);

// Posts a thread message (hwnd 0 on arrival) to the thread that owns `hwnd`,
// with an optional payload (EMSGSIZE beyond one datagram) that the receiving
// thread gets with the message.
Status postThreadMessage(Hwnd hwnd, Uint message, WParam wParam, LParam lParam,
                         std::span<const std::byte> payload = {});

// Posts to every top-level window of this user without waiting for any:
// endpoints of dead processes and windows whose queue is full are skipped,
// the former also removed. The value is the number of windows reached.
Result<int> broadcastPost(Uint message, WParam wParam, LParam lParam);

// The window of this class (case-insensitive), or 0. Index entries of dead
// windows are skipped and removed.
Hwnd findWindow(std::string_view className);

// True while the window's endpoint is alive.
bool isWindow(Hwnd hwnd);

// The id of the process that made the window (0 for the null handle); the
// window need not be alive any more.
std::uint32_t windowProcessId(Hwnd hwnd);

} // namespace orvane::platform::winmsg
