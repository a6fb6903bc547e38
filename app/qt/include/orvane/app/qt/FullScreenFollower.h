#pragma once

// Tells the application bars when the active window of an X11 display goes
// full screen or leaves it (_NET_WM_STATE_FULLSCREEN), as the desktop's own
// bar service would: a docked bar then stops staying on top of it.

#include "orvane/app/AppBarService.h"

#include <memory>
#include <orvane/platform/desktop/x11/X11Desktop.h>

class QSocketNotifier;

namespace orvane::app {

class FullScreenFollower {
public:
    // Follows the display (null: $DISPLAY); nothing when it cannot be
    // reached or has no window manager. With listen, Qt's event loop reads
    // the display as it sends; otherwise the caller calls poll.
    static std::unique_ptr<FullScreenFollower>
    connect(AppBarService& bars, const char* display = nullptr, bool listen = true);
    ~FullScreenFollower();
    FullScreenFollower(const FullScreenFollower&) = delete;
    FullScreenFollower& operator=(const FullScreenFollower&) = delete;

    // Reads what the display sent; a change of the active window's
    // full-screen state is reported to every bar.
    void poll();
    bool fullScreen() const { return fullScreen_; }

private:
    FullScreenFollower(std::unique_ptr<platform::desktop::X11Desktop> desktop, AppBarService& bars);

    std::unique_ptr<platform::desktop::X11Desktop> desktop_;
    AppBarService& bars_;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool fullScreen_ = false;
};

} // namespace orvane::app
