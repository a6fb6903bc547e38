#include "orvane/app/qt/FullScreenFollower.h"

#include <QSocketNotifier>

namespace orvane::app {

std::unique_ptr<FullScreenFollower> FullScreenFollower::connect(AppBarService& bars,
                                                                const char* display, bool listen) {
    auto desktop = platform::desktop::X11Desktop::connect(display);
    if (!desktop) {
        return nullptr;
    }
    std::unique_ptr<FullScreenFollower> follower(new FullScreenFollower(std::move(desktop), bars));
    if (listen) {
        auto* self = follower.get();
        follower->notifier_ =
            std::make_unique<QSocketNotifier>(self->desktop_->fd(), QSocketNotifier::Read);
        QObject::connect(self->notifier_.get(), &QSocketNotifier::activated,
                         [self] { self->poll(); });
    }
    follower->poll();
    return follower;
}

FullScreenFollower::FullScreenFollower(std::unique_ptr<platform::desktop::X11Desktop> desktop,
                                       AppBarService& bars)
    : desktop_(std::move(desktop)), bars_(bars) {}

FullScreenFollower::~FullScreenFollower() = default;

void FullScreenFollower::poll() {
    if (!desktop_->dispatchEvents() && notifier_) {
        // The display went away: its descriptor stays readable.
        notifier_->setEnabled(false);
    }
    const auto active = desktop_->foreground();
    // Window managers clear the active window for a moment while they
    // switch: that moment changes nothing.
    if (active == 0) {
        return;
    }
    const bool fullScreen = desktop_->isFullScreen(active);
    if (fullScreen != fullScreen_) {
        fullScreen_ = fullScreen;
        bars_.reportFullScreenApp(fullScreen);
    }
}

} // namespace orvane::app
