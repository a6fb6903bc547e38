#pragma once

// The application bar: a window that floats, or docks at a screen edge and
// hides there, sliding out when the cursor comes near and away when it
// leaves. Docking and hiding work only with the "AdvancedUI" setting on.
// The bar registers in the desktop's bar table but reserves no space, so
// other windows are never pushed aside.

#include "orvane/app/AppBarState.h"
#include "orvane/app/AppBarWindow.h"
#include "orvane/app/DMUI_CSettings.h"
#include "orvane/app/DesktopShell.h"

#include <cstdint>

namespace orvane::app {

// Which edges a bar may choose.
inline constexpr int kEdgeFlagSides = 1;     // left and right
inline constexpr int kEdgeFlagTopBottom = 2; // top and bottom
inline constexpr int kEdgeFlagMayFloat = 4;  // inside the work area or with Ctrl: float
// What the main frame sets (16 and 32 are carried along unread).
inline constexpr int kFrameEdgeFlags = 53;

// The sides of a window being sized.
enum SizingSide : int {
    kSizeLeft = 1,
    kSizeRight = 2,
    kSizeTop = 3,
    kSizeTopLeft = 4,
    kSizeTopRight = 5,
    kSizeBottom = 6,
    kSizeBottomLeft = 7,
    kSizeBottomRight = 8,
};

inline constexpr int kBarTimerInterval = 400;  // ms between checks of the cursor
inline constexpr int kSlideDuration = 400;     // ms a slide takes
inline constexpr int kDefaultDockHeight = 120; // when the bar has nothing docked beside it

class ApplicationBarModel {
public:
    ApplicationBarModel(AppBarWindow& window, DesktopShell& shell, const DMUI_CSettings& settings);
    ~ApplicationBarModel();
    ApplicationBarModel(const ApplicationBarModel&) = delete;
    ApplicationBarModel& operator=(const ApplicationBarModel&) = delete;

    // The window was made: the bar joins the desktop's table (it leaves it
    // when the model goes).
    void windowCreated();

    const AppBarState& state() const { return state_; }
    int edgeFlags() const { return edgeFlags_; }
    int pendingEdge() const { return pendingEdge_; }
    // The edge being dragged to, else the edge.
    int effectiveEdge() const { return pendingEdge_ != kEdgeNone ? pendingEdge_ : state_.edge; }
    bool isShown() const { return shown_; }
    bool fullScreenApp() const { return fullScreenApp_; }
    bool isPinned() const { return state_.pinned != 0; }
    void setPinned(bool pinned) {
        state_.pinned = pinned ? 1 : 0;
        updateTimer();
    }
    void setTopmostWanted(bool topmost) { state_.topmost = topmost ? 1 : 0; }
    // Steps below 1 count as 1.
    void setParameters(int edgeFlags, int widthStep, int heightStep);

    // Takes the first `record.size` bytes of the record (at most 36) and
    // applies the edge. With "AdvancedUI" off a docked edge floats, so an
    // old record never leaves the bar hidden where it cannot slide out.
    void restoreState(const AppBarState& record);
    void setEdge(int edge);
    // A docked bar floats where it stands when out at its edge (as when
    // auto-hide is turned off, also in the middle of a slide); a floating
    // one stays as it is.
    void floatOnScreen();
    void updateTopmost(int edge);

    int chooseEdge(int flags, Point point) const;
    int edgeForPoint(Point point) const;
    void computeDockedRect(int edge, Rect& rect) const;
    bool computeAutoHideRect(bool show, Rect& rect) const;
    void raiseAboveDock(Rect& rect) const;
    void slide(bool show);
    void animateTo(const Rect& rect);
    // One frame of a running slide; false (and the window at its target)
    // once the slide is over.
    bool animationFrame();
    bool isAnimating() const { return animating_; }
    bool forceForeground();
    // The cursor is close enough that the bar stays out: within twice the
    // desktop's double-click size around the bar's window, or on the
    // window beside it.
    bool isPointNearBar(Point screenPoint) const;

    // Whether the timer has anything to do: the bar is out (or pinned) at an
    // edge with "AdvancedUI" on (it hides there when the pointer leaves), or
    // slides.
    bool timerNeeded() const;

    // Window events.
    void onTimer();
    // other: the window that became active or stopped being active, 0 for
    // another program's. Activation moving between the bar and its own
    // windows (its dialogs, the window beside it, its status window) does
    // not hide the bar.
    void onActivate(bool active, WindowId other = 0);
    void onNonClientMouseMove();
    void onEnterSizeMove();
    void onMoving(Point cursor);
    void onExitSizeMove();
    // Rounds the client size being dragged to the sizing steps and moves the
    // dragged sides to match.
    void onSizing(int side, Rect& rect) const;
    void onAppBarNotify(int code, std::intptr_t argument);
    // A bar whose timer is off takes its new topmost place at once.
    void onAppBarFullScreenApp(bool open);
    void onAppBarPosChanged();

    // The foreground window that refused to hand over the foreground last.
    static WindowId lastRefusedForeground();
    static void resetLastRefusedForeground();

private:
    void register_();
    // The bar itself or one of its own windows.
    bool isOwn(WindowId window) const;
    void updateTimer();

    AppBarWindow& window_;
    DesktopShell& shell_;
    const DMUI_CSettings& settings_;
    AppBarState state_;
    int edgeFlags_ = 0;
    int widthStep_ = 1;
    int heightStep_ = 1;
    int pendingEdge_ = kEdgeNone;
    bool fullScreenApp_ = false;
    bool shown_ = false;
    bool registered_ = false;

    bool animating_ = false;
    std::uint32_t animationStart_ = 0;
    Rect animationFrom_;
    Rect animationTo_;
};

} // namespace orvane::app
