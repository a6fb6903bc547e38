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

bool within(const Rect& inner, const Rect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

long long overlapArea(const Rect& a, const Rect& b) {
    const long long w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const long long h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

// How far the point lies outside the rectangle, squared.
long long distanceSquared(Point p, const Rect& r) {
    const long long dx = p.x < r.left ? r.left - p.x : (p.x >= r.right ? p.x - r.right + 1 : 0);
    const long long dy = p.y < r.top ? r.top - p.y : (p.y >= r.bottom ? p.y - r.bottom + 1 : 0);
    return dx * dx + dy * dy;
}

// Where a span of the given length starts to lie within [low, high), as
// near to from as it can; at low when it is longer.
int fitInto(int from, int length, int low, int high) {
    return std::max(low, std::min(from, high - length));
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

std::optional<Rect> titleBarOnScreen(const Rect& window, const FrameMargins& margins,
                                     std::span<const Rect> screens) {
    if (screens.empty()) {
        return std::nullopt;
    }
    const bool known =
        margins.left != 0 || margins.top != 0 || margins.right != 0 || margins.bottom != 0;
    const FrameMargins& frame = known ? margins : kAssumedFrameMargins;
    const Rect titleBar{window.left + frame.left, window.top, window.right - frame.right,
                        window.top + frame.top};
    if (std::any_of(screens.begin(), screens.end(),
                    [&](const Rect& screen) { return within(titleBar, screen); })) {
        return std::nullopt;
    }
    const Point centre{window.left + window.width() / 2, window.top + window.height() / 2};
    const Rect* nearest = &screens.front();
    for (const Rect& screen : screens) {
        const long long overlap = overlapArea(window, screen);
        const long long best = overlapArea(window, *nearest);
        if (overlap > best ||
            (overlap == best && best == 0 &&
             distanceSquared(centre, screen) < distanceSquared(centre, *nearest))) {
            nearest = &screen;
        }
    }
    const int left = fitInto(window.left, window.width(), nearest->left, nearest->right);
    const int top = fitInto(window.top, window.height(), nearest->top, nearest->bottom);
    return Rect{left, top, left + window.width(), top + window.height()};
}

StartPlacement startPlacement(std::optional<std::span<const std::uint8_t>> stored,
                              ScreenSize screen, const FrameMargins& margins, bool advancedUI,
                              std::span<const Rect> screens) {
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
        // Stored from a drag that ended half off the screen, or on a screen
        // since removed: the frame comes back where its title bar can be
        // reached.
        const Rect primary{0, 0, screen.width, screen.height};
        const std::span<const Rect> desktop = screens.empty() ? std::span(&primary, 1) : screens;
        if (const auto moved = titleBarOnScreen(placement.state.floatingRect, margins, desktop)) {
            placement.state.floatingRect = *moved;
        }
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
    return centredIn(desktop, frame.width(), frame.height());
}

Rect centredIn(const Rect& area, int width, int height) {
    const int left = area.left + (area.width() - width) / 2;
    const int top = area.top + (area.height() - height) / 2;
    return Rect{left, top, left + width, top + height};
}

} // namespace orvane::app
