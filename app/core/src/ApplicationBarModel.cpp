#include "orvane/app/ApplicationBarModel.h"

#include "orvane/app/AppBarService.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace orvane::app {

namespace {

WindowId& lastRefused() {
    static WindowId window = 0;
    return window;
}

bool isScreenEdge(int edge) {
    return edge >= kEdgeLeft && edge <= kEdgeBottom;
}

int interpolate(int from, int to, std::int64_t elapsed) {
    return static_cast<int>(from - elapsed * (from - to) / kSlideDuration);
}

int roundToStep(int size, int step) {
    return (step / 2 + size) / step * step;
}

} // namespace

ApplicationBarModel::ApplicationBarModel(AppBarWindow& window, DesktopShell& shell,
                                         const DMUI_CSettings& settings)
    : window_(window), shell_(shell), settings_(settings) {}

ApplicationBarModel::~ApplicationBarModel() {
    if (registered_) {
        shell_.appBars().remove(window_.barWindowId());
    }
}

void ApplicationBarModel::windowCreated() {
    register_();
}

void ApplicationBarModel::register_() {
    registered_ =
        shell_.appBars().add(window_.barWindowId(), [this](int code, std::intptr_t argument) {
            onAppBarNotify(code, argument);
        });
}

void ApplicationBarModel::setParameters(int edgeFlags, int widthStep, int heightStep) {
    edgeFlags_ = edgeFlags;
    widthStep_ = std::max(widthStep, 1);
    heightStep_ = std::max(heightStep, 1);
}

void ApplicationBarModel::restoreState(const AppBarState& record) {
    auto mine = encodeAppBarState(state_);
    auto theirs = encodeAppBarState(record);
    auto count = static_cast<std::size_t>(std::clamp(record.size, 0, AppBarState::kRecordSize));
    std::memcpy(mine.data(), theirs.data(), count);
    state_ = *decodeAppBarState(mine);
    state_.size = AppBarState::kRecordSize;
    if (settings_.advancedUI == 0 && isScreenEdge(state_.edge)) {
        state_.edge = kEdgeFloating;
    }
    if (window_.barWindowExists()) {
        setEdge(effectiveEdge());
    }
}

void ApplicationBarModel::setEdge(int edge) {
    AppBarService& bars = shell_.appBars();
    WindowId id = window_.barWindowId();
    for (int e = kEdgeLeft; e <= kEdgeBottom; ++e) {
        if (bars.autoHideBar(e) == id) {
            bars.setAutoHideBar(id, e, false);
            break;
        }
    }
    state_.edge = edge;
    if (edge == kEdgeFloating) {
        if (!registered_) {
            register_();
        }
        bars.setPosition(id, kEdgeFloating, Rect{});
        animating_ = false;
        window_.placeBarWindow(state_.floatingRect);
    } else if (edge == kEdgeNone) {
        bars.remove(id);
        registered_ = false;
    } else if (isScreenEdge(edge)) {
        if (!registered_) {
            register_();
        }
        Rect rect;
        computeDockedRect(effectiveEdge(), rect);
        state_.autoHide = 1;
        bars.setAutoHideBar(id, edge, true);
        // Docked, but nothing is reserved: other windows keep their places.
        bars.setPosition(id, kEdgeLeft, Rect{});
        computeAutoHideRect(shown_, rect);
        raiseAboveDock(rect);
        animateTo(rect);
    }
    updateTopmost(edge);
    window_.onEdgeChanged(edge);
    updateTimer();
}

void ApplicationBarModel::updateTopmost(int edge) {
    bool topmost = state_.topmost != 0 && !fullScreenApp_;
    if (settings_.alwaysOnTop == 0) {
        topmost = topmost && edge != kEdgeFloating;
    }
    shell_.setTopmost(window_.barWindowId(), topmost);
}

int ApplicationBarModel::chooseEdge(int flags, Point point) const {
    if (settings_.advancedUI == 0) {
        return kEdgeFloating;
    }
    if ((flags & kEdgeFlagMayFloat) != 0) {
        Rect window = window_.barWindowRect();
        Rect work = shell_.workArea();
        bool inside = work.contains(Point{window.left, window.top}) &&
                      work.contains(Point{window.right, window.bottom});
        if (inside || (flags & (kEdgeFlagSides | kEdgeFlagTopBottom)) == 0) {
            return kEdgeFloating;
        }
    }
    Rect screen = shell_.screenRect();
    int width = screen.width();
    int height = screen.height();
    int dx = point.x - width / 2;
    int dy = point.y - height / 2;
    int side = dx < 0 ? kEdgeLeft : kEdgeRight;
    int topBottom = dy < 0 ? kEdgeTop : kEdgeBottom;
    // Compared in proportion to the screen, in 64 bits so that no distance
    // overflows.
    if (std::int64_t{std::abs(dy)} * width > std::int64_t{std::abs(dx)} * height) {
        return (flags & kEdgeFlagTopBottom) != 0 ? topBottom : side;
    }
    if ((flags & kEdgeFlagSides) != 0) {
        return side;
    }
    return (flags & kEdgeFlagTopBottom) != 0 ? topBottom : side;
}

int ApplicationBarModel::edgeForPoint(Point point) const {
    if (shell_.isCtrlDown() && (edgeFlags_ & kEdgeFlagMayFloat) != 0) {
        return kEdgeFloating;
    }
    return chooseEdge(edgeFlags_, point);
}

void ApplicationBarModel::computeDockedRect(int edge, Rect& rect) const {
    if (edge == kEdgeFloating) {
        return;
    }
    rect = shell_.screenRect();
    if (state_.autoHide == 0) {
        rect = shell_.appBars().queryPosition(window_.barWindowId(), edge, rect);
    }
    Rect window = window_.barWindowRect();
    switch (edge) {
    case kEdgeLeft:
        rect.right = rect.left + window.width();
        rect.top = window.top;
        rect.bottom = window.bottom;
        break;
    case kEdgeRight:
        rect.left = rect.right - window.width();
        rect.top = window.top;
        rect.bottom = window.bottom;
        break;
    case kEdgeTop:
        rect.bottom = rect.top + window.height();
        rect.left = window.left;
        rect.right = window.right;
        break;
    case kEdgeBottom:
        rect.top = rect.bottom - window.height();
        rect.left = window.left;
        rect.right = window.right;
        break;
    default:
        break;
    }
}

bool ApplicationBarModel::computeAutoHideRect(bool show, Rect& rect) const {
    int edge = effectiveEdge();
    if (!isScreenEdge(edge) || state_.autoHide == 0) {
        return false;
    }
    Rect screen = shell_.screenRect();
    ShellMetrics m = shell_.metrics();
    Rect window = window_.barWindowRect();
    int w = rect.width();
    int h = rect.height();
    int top = window.top;
    int bottom = window.bottom;
    if (show) {
        switch (edge) {
        case kEdgeLeft:
            rect = Rect{0, top, w, bottom};
            break;
        case kEdgeRight:
            rect = Rect{screen.width() - w, top, screen.width(), bottom};
            break;
        case kEdgeTop:
            rect = Rect{0, 0, w, h};
            break;
        default:
            rect = Rect{0, screen.height() - h, w, screen.height()};
            break;
        }
        return true;
    }
    int shift = isPinned() ? w : 0;
    int strip = 2 * m.borderHeight;
    switch (edge) {
    case kEdgeLeft:
        rect = Rect{2 * m.borderWidth - 2 - w + shift, top, 2 * m.borderWidth - 2 + shift, bottom};
        break;
    case kEdgeRight:
        rect = Rect{screen.width() - shift, top, screen.width() + w - shift, bottom};
        break;
    case kEdgeTop:
        rect = Rect{0, strip - h, w, strip};
        break;
    default:
        rect = Rect{0, screen.height() - strip, w, screen.height() - strip + h};
        break;
    }
    return true;
}

void ApplicationBarModel::raiseAboveDock(Rect& rect) const {
    int horizontal = 0;
    int vertical = 0;
    window_.getDockSize(horizontal, vertical);
    int dockHeight = vertical != 0 ? vertical : kDefaultDockHeight;
    Rect screen = shell_.screenRect();
    int limit = screen.height() - 40 - dockHeight;
    if (rect.top > limit && (rect.left <= 0 || rect.right >= screen.width())) {
        int height = rect.height();
        rect.top = limit;
        rect.bottom = limit + height;
    }
}

void ApplicationBarModel::slide(bool show) {
    // A bar being moved stays where the pointer has it: hidden at the edge
    // it is being dragged to, it would leave the pointer's hold.
    if (settings_.advancedUI == 0 || pendingEdge_ != kEdgeNone) {
        return;
    }
    Rect rect = animating_ ? animationTo_ : window_.barWindowRect();
    if (show) {
        forceForeground();
    }
    shown_ = true;
    if (computeAutoHideRect(show, rect)) {
        shown_ = show;
        raiseAboveDock(rect);
        animateTo(rect);
    }
}

void ApplicationBarModel::animateTo(const Rect& rect) {
    Rect current = window_.barWindowRect();
    if (!shell_.showsFullWindowDrag() || current == rect) {
        animating_ = false;
        window_.placeBarWindow(rect);
        window_.repaintTopLevels();
        updateTimer();
        return;
    }
    bool running = animating_;
    if (running && rect == animationTo_) {
        // Already on its way there (the timer asks again while it slides).
        return;
    }
    animating_ = true;
    animationStart_ = shell_.tickCount();
    animationFrom_ = current;
    animationTo_ = rect;
    if (!running) {
        window_.startAnimationFrames();
    }
    updateTimer();
}

bool ApplicationBarModel::animationFrame() {
    if (!animating_) {
        return false;
    }
    std::uint32_t elapsed = shell_.tickCount() - animationStart_;
    if (elapsed >= static_cast<std::uint32_t>(kSlideDuration)) {
        animating_ = false;
        window_.placeBarWindow(animationTo_);
        window_.repaintTopLevels();
        updateTimer();
        return false;
    }
    const Rect& a = animationFrom_;
    const Rect& b = animationTo_;
    int left = interpolate(a.left, b.left, elapsed);
    int top = interpolate(a.top, b.top, elapsed);
    int width = interpolate(a.width(), b.width(), elapsed);
    int height = interpolate(a.height(), b.height(), elapsed);
    window_.placeBarWindow(Rect{left, top, left + width, top + height});
    window_.repaintTopLevels();
    return true;
}

bool ApplicationBarModel::isOwn(WindowId window) const {
    const WindowId bar = window_.barWindowId();
    return window == bar ||
           (window != 0 && (shell_.ownerOf(window) == bar || window_.isOwnWindow(window)));
}

bool ApplicationBarModel::forceForeground() {
    WindowId bar = window_.barWindowId();
    WindowId foreground = shell_.foregroundWindow();
    // Another program's window has no id here (0), so only windows of our
    // own can be remembered as refusing.
    if (foreground == bar || (foreground != 0 && shell_.ownerOf(foreground) == bar) ||
        (foreground != 0 && foreground == lastRefused())) {
        return true;
    }
    if (!shell_.bringToForeground(bar)) {
        lastRefused() = foreground;
    }
    window_.focusBarWindow();
    return true;
}

bool ApplicationBarModel::isPointNearBar(Point screenPoint) const {
    if (window_.besideBarRect().contains(screenPoint)) {
        return true;
    }
    const ShellMetrics metrics = shell_.metrics();
    Rect near = window_.barWindowRect();
    near.left -= 2 * metrics.doubleClickWidth;
    near.right += 2 * metrics.doubleClickWidth;
    near.top -= 2 * metrics.doubleClickHeight;
    near.bottom += 2 * metrics.doubleClickHeight;
    return near.contains(screenPoint);
}

bool ApplicationBarModel::timerNeeded() const {
    // Hidden, the bar has nothing to look at: it comes out when the pointer
    // reaches the window beside it, which tells it. So an idle desktop with
    // the bar away never wakes the program.
    const bool onScreen = shown_ || isPinned();
    return animating_ || (settings_.advancedUI != 0 && isScreenEdge(effectiveEdge()) && onScreen);
}

void ApplicationBarModel::updateTimer() {
    window_.runBarTimer(timerNeeded());
}

void ApplicationBarModel::onTimer() {
    if (isOwn(shell_.foregroundWindow()) || !window_.barWindowVisible()) {
        return;
    }
    if (!isPointNearBar(shell_.cursorPos()) && !isPinned()) {
        slide(false);
    }
    updateTopmost(effectiveEdge());
}

void ApplicationBarModel::onActivate(bool active, WindowId other) {
    if (!active && !isPinned() && !isOwn(other)) {
        slide(false);
    }
}

void ApplicationBarModel::onNonClientMouseMove() {
    slide(true);
}

void ApplicationBarModel::onEnterSizeMove() {
    pendingEdge_ = effectiveEdge();
}

void ApplicationBarModel::onMoving(Point cursor) {
    int chosen = edgeForPoint(cursor);
    if ((effectiveEdge() == kEdgeLeft) != (chosen == kEdgeLeft)) {
        window_.onEdgeChanging(chosen);
    }
    pendingEdge_ = chosen;
    window_.onEdgeChanged(chosen);
}

void ApplicationBarModel::onExitSizeMove() {
    int edge = pendingEdge_;
    pendingEdge_ = kEdgeNone;
    state_.floatingRect = window_.barWindowRect();
    // Dropped at an edge, the bar is under the pointer: it stays out there
    // until the pointer leaves, also when it has never slid out before.
    if (isScreenEdge(edge)) {
        shown_ = true;
    }
    setEdge(edge);
}

void ApplicationBarModel::floatOnScreen() {
    if (!isScreenEdge(effectiveEdge())) {
        return;
    }
    // Where the docked bar stands when out: wholly on the screen, whatever
    // the slide's place now or the place it was docked from.
    Rect rect = window_.barWindowRect();
    computeAutoHideRect(true, rect);
    raiseAboveDock(rect);
    pendingEdge_ = kEdgeNone;
    state_.floatingRect = rect;
    setEdge(kEdgeFloating);
}

void ApplicationBarModel::onSizing(int side, Rect& rect) const {
    FrameMargins margins = shell_.frameMargins(window_.barWindowId());
    int borderWidth = margins.left + margins.right;
    int borderHeight = margins.top + margins.bottom;
    int width = roundToStep(rect.width() - borderWidth, widthStep_) + borderWidth;
    int height = roundToStep(rect.height() - borderHeight, heightStep_) + borderHeight;
    bool left = side == kSizeLeft || side == kSizeTopLeft || side == kSizeBottomLeft;
    bool right = side == kSizeRight || side == kSizeTopRight || side == kSizeBottomRight;
    bool top = side == kSizeTop || side == kSizeTopLeft || side == kSizeTopRight;
    bool bottom = side == kSizeBottom || side == kSizeBottomLeft || side == kSizeBottomRight;
    if (left) {
        rect.left = rect.right - width;
    }
    if (right) {
        rect.right = rect.left + width;
    }
    if (top) {
        rect.top = rect.bottom - height;
    }
    if (bottom) {
        rect.bottom = rect.top + height;
    }
}

void ApplicationBarModel::onAppBarNotify(int code, std::intptr_t argument) {
    switch (code) {
    case kBarPositionsChanged:
        onAppBarPosChanged();
        break;
    case kFullScreenApp:
        onAppBarFullScreenApp(argument != 0);
        break;
    case kWindowArrange:
        window_.onAppBarWindowArrange(argument != 0);
        break;
    default:
        break;
    }
}

void ApplicationBarModel::onAppBarFullScreenApp(bool open) {
    fullScreenApp_ = open;
    if (!timerNeeded()) {
        updateTopmost(effectiveEdge());
    }
}

void ApplicationBarModel::onAppBarPosChanged() {
    if (effectiveEdge() == kEdgeFloating || state_.autoHide != 0) {
        return;
    }
    setEdge(effectiveEdge());
}

WindowId ApplicationBarModel::lastRefusedForeground() {
    return lastRefused();
}

void ApplicationBarModel::resetLastRefusedForeground() {
    lastRefused() = 0;
}

} // namespace orvane::app
