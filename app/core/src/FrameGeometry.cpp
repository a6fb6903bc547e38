#include "orvane/app/FrameGeometry.h"

#include <algorithm>

namespace orvane::app {
namespace {

constexpr int kDisplayInsetX = 20;
constexpr int kDisplayInsetY = 50;
constexpr int kStatusWindowRightOffset = 60;

bool isDocked(int edge) {
    return edge >= kEdgeLeft && edge <= kEdgeBottom;
}

} // namespace

AppBarState defaultWindowState(ScreenSize screen) {
    AppBarState state;
    state.size = AppBarState::kRecordSize;
    state.edge = kEdgeRight;
    state.autoHide = 1;
    state.topmost = 1;
    state.pinned = 0;
    state.floatingRect = Rect{screen.width - screen.width / 2, screen.height / 4, screen.width,
                              screen.height / 4 + screen.height / 2};
    return state;
}

Rect clientToWindow(const Rect& client, const FrameMargins& margins) {
    return Rect{client.left - margins.left, client.top - margins.top, client.right + margins.right,
                client.bottom + margins.bottom};
}

StartPlacement startPlacement(std::optional<std::span<const std::uint8_t>> stored,
                              ScreenSize screen, const FrameMargins& margins, bool advancedUI) {
    StartPlacement placement;
    std::optional<AppBarState> record;
    if (stored) {
        record = decodeAppBarState(*stored);
    }
    if (!record) {
        placement.state = defaultWindowState(screen);
        placement.state.floatingRect = clientToWindow(placement.state.floatingRect, margins);
        placement.moveTo = placement.state.floatingRect;
    } else {
        placement.state = *record;
        if (placement.state.edge != kEdgeFloating && placement.state.edge != kEdgeNone) {
            placement.moveTo = placement.state.floatingRect;
        }
    }
    if (!advancedUI && isDocked(placement.state.edge)) {
        placement.state.edge = kEdgeFloating;
    }
    return placement;
}

Point statusWindowClearOf(const Rect& frameWindow, const Rect& statusWindow) {
    const auto overlaps = [&frameWindow](const Rect& r) {
        return r.left < frameWindow.right && frameWindow.left < r.right &&
               r.top < frameWindow.bottom && frameWindow.top < r.bottom;
    };
    if (!overlaps(statusWindow)) {
        return Point{statusWindow.left, statusWindow.top};
    }
    const int above = frameWindow.top - kStatusWindowGap - statusWindow.height();
    if (above >= 0) {
        return Point{statusWindow.left, above};
    }
    return Point{std::max(0, frameWindow.left - kStatusWindowGap - statusWindow.width()),
                 frameWindow.top};
}

MinMaxSizes frameMinMaxSizes(ScreenSize screen, const FrameMargins& margins) {
    const int frameWidth = margins.left + margins.right;
    const int frameHeight = margins.top + margins.bottom;
    MinMaxSizes sizes;
    sizes.minTrackWidth = kMinClientWidth + frameWidth;
    sizes.minTrackHeight = kMinClientHeight + frameHeight;
    sizes.maxWidth = 2 * screen.width / 3;
    sizes.maxHeight = screen.height;
    sizes.maxPosition = Point{screen.width / 3, 0};
    return sizes;
}

Rect singlePaneRect(int clientWidth, int clientHeight, int toolbarHeight, int statusHeight) {
    return Rect{0, toolbarHeight, clientWidth, clientHeight - statusHeight};
}

int viewAllRowHeight(int clientHeight, int toolbarHeight, int statusHeight) {
    return (clientHeight - toolbarHeight - statusHeight) / 3;
}

std::optional<Point> statusWindowAfterDisplayChange(ScreenSize screen, Point topLeft) {
    const Rect inside{kDisplayInsetX, kDisplayInsetY, screen.width - kDisplayInsetX,
                      screen.height - kDisplayInsetY};
    if (inside.contains(topLeft)) {
        return std::nullopt;
    }
    return Point{screen.width - kStatusWindowRightOffset, screen.height / 8};
}

std::optional<Rect> centreIfOffScreen(const Rect& desktop, const Rect& frame) {
    Rect visible = desktop;
    visible.left += 1;
    if (visible.contains(Point{frame.left, frame.top}) ||
        visible.contains(Point{frame.right, frame.bottom})) {
        return std::nullopt;
    }
    const int left = desktop.left + (desktop.width() - frame.width()) / 2;
    const int top = desktop.top + (desktop.height() - frame.height()) / 2;
    return Rect{left, top, left + frame.width(), top + frame.height()};
}

} // namespace orvane::app
