#include <orvane/platform/winmsg/MessageLoop.h>
#include <orvane/platform/winmsg/Window.h>
#include <utility>

namespace orvane::platform::winmsg {

Window::Window(Window&& other) noexcept
    : loop_(std::exchange(other.loop_, nullptr)), hwnd_(std::exchange(other.hwnd_, 0)) {}

Window& Window::operator=(Window&& other) noexcept {
    if (this != &other) {
        reset();
        loop_ = std::exchange(other.loop_, nullptr);
        hwnd_ = std::exchange(other.hwnd_, 0);
    }
    return *this;
}

Window::~Window() {
    reset();
}

void Window::reset() {
    if (loop_ != nullptr && hwnd_ != 0) {
        loop_->destroyWindow(hwnd_);
    }
    loop_ = nullptr;
    hwnd_ = 0;
}

} // namespace orvane::platform::winmsg
