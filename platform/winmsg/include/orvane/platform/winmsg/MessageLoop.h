#pragma once

#include <functional>
#include <memory>
#include <orvane/platform/winmsg/Types.h>
#include <orvane/platform/winmsg/Window.h>
#include <string_view>

namespace orvane::platform::winmsg {

using WindowProc = std::function<LResult(const Message&)>;
using ThreadMessageHandler = std::function<void(const Message&)>;

// The message queue of one thread and the windows it owns. Sent messages are
// handled before posted ones, posted ones in order of arrival, timers last.
//
// fd() becomes readable whenever there may be work, so the loop can sit in
// an epoll set or behind a QSocketNotifier: on readiness call
// processPending(). Otherwise run() or getMessage()/dispatch() drive it.
//
// The first time a loop finds nothing to do it gives the process's
// readiness signal (orvane::platform::ReadinessSignal): that is how a
// parent learns that this program is up and idle.
//
// A loop holds at most 10000 messages or 16 MiB of their bytes; beyond
// that it takes nothing more from other processes until it has handled
// some, and their posts wait and then fail as posts to a full queue do.
class MessageLoop {
public:
    static Result<std::unique_ptr<MessageLoop>> create();
    ~MessageLoop();
    MessageLoop(const MessageLoop&) = delete;
    MessageLoop& operator=(const MessageLoop&) = delete;

    // The loop created on the calling thread, or nullptr.
    static MessageLoop* current();

    int fd() const;

    // Waits for the next posted or thread message, handling sent messages
    // meanwhile. False once postQuitMessage() was called and the queue is empty.
    bool getMessage(Message& out);
    // Like getMessage() without waiting; false when there is nothing to return.
    bool peekMessage(Message& out);
    // Hands a message to its window procedure or the thread message handler.
    LResult dispatch(const Message& message);
    // Dispatches what is ready without waiting, at most a few hundred
    // messages, so the caller's own event loop gets its turn; fd() stays
    // readable while more is queued. False once quit.
    bool processPending();
    // getMessage()/dispatch() until quit; returns the quit code.
    int run();

    void postQuitMessage(int code);
    int quitCode() const;

    void setThreadMessageHandler(ThreadMessageHandler handler);

    // A top-level window of `className` (at most 100 bytes of UTF-8).
    Result<Window> createWindow(std::string_view className, WindowProc proc);
    void destroyWindow(Hwnd hwnd);

    // WM_TIMER with wParam = id to the window every intervalMs; setting an
    // existing id again restarts it.
    Status setTimer(Hwnd hwnd, std::uint64_t id, unsigned intervalMs);
    void killTimer(Hwnd hwnd, std::uint64_t id);

    struct Impl;
    // Only create() can make the key, so loops are made through it alone.
    class Key {
        friend class MessageLoop;
        Key() = default;
    };
    MessageLoop(Key, std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace orvane::platform::winmsg
