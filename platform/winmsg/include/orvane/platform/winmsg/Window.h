#pragma once

#include <orvane/platform/winmsg/Types.h>

namespace orvane::platform::winmsg {

class MessageLoop;

// Owns one window of a message loop and destroys it when it goes. It must
// not outlive its loop and is destroyed on the thread that owns the loop.
class Window {
public:
    Window() = default;
    Window(MessageLoop& loop, Hwnd hwnd) : loop_(&loop), hwnd_(hwnd) {}
    Window(Window&& other) noexcept;
    Window& operator=(Window&& other) noexcept;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window();

    Hwnd hwnd() const { return hwnd_; }
    void reset();

private:
    MessageLoop* loop_ = nullptr;
    Hwnd hwnd_ = 0;
};

} // namespace orvane::platform::winmsg
