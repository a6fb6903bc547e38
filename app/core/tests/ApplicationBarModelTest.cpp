// The application bar's edges, rectangles, slides and timer over the fake
// desktop.

#include "orvane/app/ApplicationBarModel.h"

#include "FakeDesktopShell.h"

#include <gtest/gtest.h>
#include <vector>

namespace orvane::app {
namespace {

using testing::FakeDesktopShell;

constexpr WindowId kBar = 1000;
constexpr WindowId kOwnDialog = 1001;
constexpr WindowId kOtherWindow = 2000;
// The window beside the bar and the status window: the bar's own, though
// neither is its child.
constexpr WindowId kBesideWindow = 1002;

struct FakeBarWindow : AppBarWindow {
    WindowId barWindowId() const override { return kBar; }
    bool barWindowExists() const override { return exists; }
    bool barWindowVisible() const override { return visible; }
    Rect barWindowRect() const override { return rect; }
    void placeBarWindow(const Rect& r) override {
        rect = r;
        placements.push_back(r);
    }
    void repaintTopLevels() override { ++repaints; }
    void startAnimationFrames() override { ++animationsStarted; }
    void focusBarWindow() override { ++focused; }
    void getDockSize(int& horizontal, int& vertical) const override {
        horizontal = dockHorizontal;
        vertical = dockVertical;
    }
    Rect besideBarRect() const override { return beside; }
    void onEdgeChanged(int edge) override { edgesChanged.push_back(edge); }
    int onEdgeChanging(int edge) override {
        edgesChanging.push_back(edge);
        return 0;
    }
    bool isOwnWindow(WindowId w) const override { return w == kBesideWindow; }
    void runBarTimer(bool needed) override { timerRunning = needed; }

    bool exists = true;
    bool visible = true;
    Rect rect{624, 200, 1024, 500};
    Rect beside;
    int dockHorizontal = 0;
    int dockVertical = 0;
    std::vector<Rect> placements;
    int repaints = 0;
    int animationsStarted = 0;
    int focused = 0;
    std::vector<int> edgesChanged;
    std::vector<int> edgesChanging;
    bool timerRunning = false;
};

class ApplicationBarModelTest : public ::testing::Test {
protected:
    ApplicationBarModelTest() : settings(ScreenSize{1024, 768}) {
        settings.advancedUI = 1;
        ApplicationBarModel::resetLastRefusedForeground();
        shell.owners[kOwnDialog] = kBar;
        bar.setParameters(kFrameEdgeFlags, 1, 1);
        bar.windowCreated();
    }

    // Runs the slide to its end the way the window's frame timer would.
    void finishAnimation() {
        for (int i = 0; i < 100 && bar.animationFrame(); ++i) {
            shell.advance(16);
        }
    }

    AppBarState docked(int edge, bool pinned = false) {
        AppBarState record;
        record.edge = edge;
        record.topmost = 1;
        record.pinned = pinned ? 1 : 0;
        record.floatingRect = Rect{300, 200, 700, 500};
        return record;
    }

    FakeDesktopShell shell;
    FakeBarWindow window;
    DMUI_CSettings settings;
    ApplicationBarModel bar{window, shell, settings};
};

TEST_F(ApplicationBarModelTest, ChoosesTheEdgeByFlagsCursorAndWorkArea) {
    const Rect outside{700, 100, 1100, 500}; // reaches past the right of the work area
    const Rect inside{300, 100, 700, 500};
    struct Case {
        const char* what;
        int advancedUI;
        int flags;
        Rect window;
        Point cursor;
        int edge;
    };
    const Case cases[] = {
        {"AdvancedUI off always floats", 0, kFrameEdgeFlags, outside, {1000, 384}, kEdgeFloating},
        {"right of the middle docks right", 1, kFrameEdgeFlags, outside, {900, 384}, kEdgeRight},
        {"never the top with side flags", 1, kFrameEdgeFlags, outside, {600, 5}, kEdgeRight},
        {"never the bottom with side flags", 1, kFrameEdgeFlags, outside, {300, 760}, kEdgeLeft},
        {"wholly in the work area floats", 1, kFrameEdgeFlags, inside, {1000, 384}, kEdgeFloating},
        {"no edge flag floats", 1, kEdgeFlagMayFloat, outside, {1000, 384}, kEdgeFloating},
        {"top and bottom only", 1, kEdgeFlagTopBottom, inside, {1000, 384}, kEdgeBottom},
        {"near the top", 1, kEdgeFlagSides | kEdgeFlagTopBottom, inside, {512, 10}, kEdgeTop},
        {"a tie goes to the side",
         1,
         kEdgeFlagSides | kEdgeFlagTopBottom,
         inside,
         {516, 387},
         kEdgeRight},
        {"no flags: nearest side", 1, 0, inside, {100, 700}, kEdgeLeft},
    };
    for (const Case& c : cases) {
        settings.advancedUI = c.advancedUI;
        window.rect = c.window;
        EXPECT_EQ(bar.chooseEdge(c.flags, c.cursor), c.edge) << c.what;
    }
}

TEST_F(ApplicationBarModelTest, CtrlFloatsOnlyWithTheFloatFlag) {
    window.rect = Rect{700, 100, 1100, 500};
    shell.ctrlDown = true;
    EXPECT_EQ(bar.edgeForPoint(Point{900, 384}), kEdgeFloating);
    bar.setParameters(kEdgeFlagSides, 1, 1);
    EXPECT_EQ(bar.edgeForPoint(Point{900, 384}), kEdgeRight);
    shell.ctrlDown = false;
    bar.setParameters(kFrameEdgeFlags, 1, 1);
    EXPECT_EQ(bar.edgeForPoint(Point{900, 384}), kEdgeRight);
}

TEST_F(ApplicationBarModelTest, HiddenShownAndPinnedRectangles) {
    // A 400 x 300 window whose top is at 200.
    struct Case {
        int edge;
        bool show;
        bool pinned;
        Rect expected;
    };
    const Case cases[] = {
        {kEdgeRight, false, false, {1024, 200, 1424, 500}}, // wholly off the screen
        {kEdgeRight, false, true, {624, 200, 1024, 500}},   // pinned: fully visible
        {kEdgeRight, true, false, {624, 200, 1024, 500}},
        {kEdgeLeft, false, false, {-400, 200, 0, 500}},
        {kEdgeLeft, false, true, {0, 200, 400, 500}},
        {kEdgeLeft, true, false, {0, 200, 400, 500}},
        {kEdgeTop, false, false, {0, -298, 400, 2}}, // a 2-pixel strip stays
        {kEdgeTop, false, true, {0, -298, 400, 2}},  // pinning does not help there
        {kEdgeTop, true, false, {0, 0, 400, 300}},
        {kEdgeBottom, false, false, {0, 766, 400, 1066}},
        {kEdgeBottom, true, false, {0, 468, 400, 768}},
    };
    for (const Case& c : cases) {
        bar.restoreState(docked(c.edge, c.pinned));
        finishAnimation();
        window.rect = Rect{624, 200, 1024, 500};
        Rect rect = window.rect;
        ASSERT_TRUE(bar.computeAutoHideRect(c.show, rect)) << c.edge;
        EXPECT_EQ(rect, c.expected)
            << "edge " << c.edge << " show " << c.show << " pinned " << c.pinned;
    }

    bar.restoreState(docked(kEdgeFloating));
    Rect rect{1, 2, 3, 4};
    EXPECT_FALSE(bar.computeAutoHideRect(false, rect));
    EXPECT_EQ(rect, (Rect{1, 2, 3, 4}));
}

TEST_F(ApplicationBarModelTest, DockingHidesTheBarAtItsEdgeWithoutReservingSpace) {
    bar.restoreState(docked(kEdgeRight));
    finishAnimation();
    EXPECT_EQ(window.rect, (Rect{1024, 200, 1424, 500}));
    EXPECT_EQ(bar.state().autoHide, 1);
    EXPECT_FALSE(bar.isShown());
    EXPECT_EQ(shell.bars.autoHideBar(kEdgeRight), kBar);
    EXPECT_TRUE(shell.bars.reserved(kBar).isEmpty());
    EXPECT_TRUE(shell.isTopmost(kBar));
    EXPECT_EQ(window.edgesChanged.back(), kEdgeRight);

    // Moving to the left edge gives up the right one.
    bar.setEdge(kEdgeLeft);
    EXPECT_EQ(shell.bars.autoHideBar(kEdgeRight), 0u);
    EXPECT_EQ(shell.bars.autoHideBar(kEdgeLeft), kBar);

    bar.setEdge(kEdgeNone);
    EXPECT_FALSE(shell.bars.contains(kBar));
}

TEST_F(ApplicationBarModelTest, SlideAnimatesOverFourHundredMilliseconds) {
    bar.restoreState(docked(kEdgeRight));
    finishAnimation();
    window.placements.clear();
    shell.foreground = kBar;

    bar.slide(true);
    EXPECT_TRUE(bar.isShown());
    EXPECT_EQ(window.animationsStarted, 2);
    struct Frame {
        std::uint32_t at;
        int left;
    };
    // From left 1024 to 624: left = 1024 - t * 400 / 400.
    const Frame frames[] = {{0, 1024}, {100, 924}, {250, 774}, {399, 625}};
    std::uint32_t start = shell.ticks;
    for (const Frame& f : frames) {
        shell.ticks = start + f.at;
        EXPECT_TRUE(bar.animationFrame()) << f.at;
        EXPECT_EQ(window.rect, (Rect{f.left, 200, f.left + 400, 500})) << f.at;
    }
    shell.ticks = start + 400;
    EXPECT_FALSE(bar.animationFrame());
    EXPECT_EQ(window.rect, (Rect{624, 200, 1024, 500}));
    EXPECT_FALSE(bar.animationFrame());

    // A second slide while one runs retargets it; no second frame loop.
    bar.slide(false);
    int started = window.animationsStarted;
    bar.slide(true);
    EXPECT_EQ(window.animationsStarted, started);
    finishAnimation();
    EXPECT_EQ(window.rect, (Rect{624, 200, 1024, 500}));

    // Without full-window dragging the bar jumps.
    shell.fullWindowDrag = false;
    bar.slide(false);
    EXPECT_FALSE(bar.isAnimating());
    EXPECT_EQ(window.rect, (Rect{1024, 200, 1424, 500}));
}

TEST_F(ApplicationBarModelTest, TimerHidesTheBarOnlyWhenNothingKeepsItOut) {
    struct Case {
        const char* what;
        WindowId foreground;
        bool cursorNear;
        bool pinned;
        bool visible;
        bool hides;
    };
    const Case cases[] = {
        {"another program in front, cursor away", 0, false, false, true, true},
        {"another window in front", kOtherWindow, false, false, true, true},
        {"the bar is active", kBar, false, false, true, false},
        {"its own dialog is active", kOwnDialog, false, false, true, false},
        {"the cursor is near", 0, true, false, true, false},
        {"pinned", 0, false, true, true, false},
        {"not visible", 0, false, false, false, false},
    };
    for (const Case& c : cases) {
        bar.restoreState(docked(kEdgeRight, c.pinned));
        shell.foreground = kBar;
        bar.slide(true);
        finishAnimation();
        ASSERT_TRUE(bar.isShown()) << c.what;

        shell.foreground = c.foreground;
        shell.cursor = c.cursorNear ? Point{900, 300} : Point{100, 300};
        window.visible = c.visible;
        bar.onTimer();
        finishAnimation();
        EXPECT_EQ(!bar.isShown(), c.hides) << c.what;
        window.visible = true;
    }
}

// Near is the bar's window widened on each side by twice the double-click
// size (here 3 across and 5 down), or the window beside it while shown.
TEST_F(ApplicationBarModelTest, TheCursorIsNearWithinTheWidenedBarOrOnTheWindowBesideIt) {
    shell.shellMetrics.doubleClickWidth = 3;
    shell.shellMetrics.doubleClickHeight = 5;
    window.rect = Rect{624, 200, 1024, 500};
    const Rect signalBar{600, 300, 618, 340};
    struct Case {
        const char* what;
        Point cursor;
        Rect beside;
        bool near;
    };
    const Case cases[] = {
        {"inside the bar", {800, 300}, {}, true},
        {"left edge of the widened bar", {618, 300}, {}, true},
        {"just left of it", {617, 300}, {}, false},
        {"right edge of the widened bar", {1029, 300}, {}, true},
        {"just right of it", {1030, 300}, {}, false},
        {"top edge of the widened bar", {800, 190}, {}, true},
        {"just above it", {800, 189}, {}, false},
        {"bottom edge of the widened bar", {800, 509}, {}, true},
        {"just below it", {800, 510}, {}, false},
        {"on the signal bar", {605, 320}, signalBar, true},
        {"beside a hidden signal bar", {605, 320}, {}, false},
        {"past the signal bar", {605, 340}, signalBar, false},
    };
    for (const Case& c : cases) {
        window.beside = c.beside;
        EXPECT_EQ(bar.isPointNearBar(c.cursor), c.near) << c.what;
    }
}

// Out at its edge, the bar's timer runs and its next tick drops the top;
// hidden, no timer runs, and the top goes at once.
TEST_F(ApplicationBarModelTest, FullScreenAppDropsTopmostAtTheNextTickOrAtOnceWhenHidden) {
    bar.restoreState(docked(kEdgeRight));
    finishAnimation();
    ASSERT_TRUE(shell.isTopmost(kBar));
    ASSERT_FALSE(window.timerRunning);
    shell.bars.reportFullScreenApp(true);
    EXPECT_FALSE(shell.isTopmost(kBar)) << "hidden, the bar waits for no tick";
    shell.bars.reportFullScreenApp(false);
    EXPECT_TRUE(shell.isTopmost(kBar));

    shell.foreground = kBar; // the tick leaves an active bar in place
    bar.slide(true);
    finishAnimation();
    ASSERT_TRUE(window.timerRunning);

    shell.bars.reportFullScreenApp(true);
    EXPECT_TRUE(bar.fullScreenApp());
    bar.onTimer();
    EXPECT_TRUE(shell.isTopmost(kBar)) << "the active bar's tick does nothing";
    shell.foreground = kOtherWindow;
    bar.onTimer();
    EXPECT_FALSE(shell.isTopmost(kBar));

    shell.bars.reportFullScreenApp(false);
    bar.onTimer();
    EXPECT_TRUE(shell.isTopmost(kBar));
}

TEST_F(ApplicationBarModelTest, TopmostFollowsTheSettingTheEdgeAndFullScreen) {
    struct Case {
        int alwaysOnTop;
        int topmost;
        int edge;
        bool fullScreen;
        bool expected;
    };
    const Case cases[] = {
        {1, 1, kEdgeFloating, false, true}, {0, 1, kEdgeFloating, false, false},
        {0, 1, kEdgeRight, false, true},    {1, 0, kEdgeRight, false, false},
        {1, 1, kEdgeRight, true, false},    {0, 1, kEdgeLeft, true, false},
    };
    for (const Case& c : cases) {
        settings.alwaysOnTop = c.alwaysOnTop;
        bar.setTopmostWanted(c.topmost != 0);
        bar.onAppBarFullScreenApp(c.fullScreen);
        bar.updateTopmost(c.edge);
        EXPECT_EQ(shell.isTopmost(kBar), c.expected)
            << c.alwaysOnTop << c.topmost << " edge " << c.edge << " full " << c.fullScreen;
    }
}

TEST_F(ApplicationBarModelTest, DroppingTheWindowDocksOrFloatsWhereItIs) {
    struct Case {
        const char* what;
        int advancedUI;
        bool ctrl;
        Rect dropped;
        Point cursor;
        int edge;
    };
    const Case cases[] = {
        {"AdvancedUI off floats", 0, false, {800, 100, 1200, 400}, {1000, 200}, kEdgeFloating},
        {"right of the middle docks right",
         1,
         false,
         {800, 100, 1200, 400},
         {1000, 200},
         kEdgeRight},
        {"Ctrl floats", 1, true, {800, 100, 1200, 400}, {1000, 200}, kEdgeFloating},
        {"inside the work area floats", 1, false, {500, 100, 900, 400}, {700, 200}, kEdgeFloating},
    };
    for (const Case& c : cases) {
        settings.advancedUI = c.advancedUI;
        shell.ctrlDown = c.ctrl;
        bar.restoreState(docked(kEdgeFloating));
        bar.onEnterSizeMove();
        EXPECT_EQ(bar.pendingEdge(), kEdgeFloating);
        window.rect = c.dropped;
        bar.onMoving(c.cursor);
        EXPECT_EQ(bar.pendingEdge(), c.edge) << c.what;
        EXPECT_EQ(bar.effectiveEdge(), c.edge) << c.what;
        bar.onExitSizeMove();
        finishAnimation();
        EXPECT_EQ(bar.pendingEdge(), kEdgeNone);
        EXPECT_EQ(bar.state().edge, c.edge) << c.what;
        EXPECT_EQ(bar.state().floatingRect, c.dropped) << c.what;
        if (c.edge == kEdgeFloating) {
            EXPECT_EQ(window.rect, c.dropped) << c.what;
        }
    }
    shell.ctrlDown = false;
}

TEST_F(ApplicationBarModelTest, MovingToOrFromTheLeftEdgeWarnsTheWindow) {
    window.rect = Rect{800, 100, 1200, 400};
    bar.restoreState(docked(kEdgeRight));
    bar.onEnterSizeMove();
    bar.onMoving(Point{1000, 300}); // right to right
    EXPECT_TRUE(window.edgesChanging.empty());
    bar.onMoving(Point{10, 300});   // right to left
    bar.onMoving(Point{20, 300});   // left to left
    bar.onMoving(Point{1000, 300}); // left to right
    EXPECT_EQ(window.edgesChanging, (std::vector<int>{kEdgeLeft, kEdgeRight}));
}

TEST_F(ApplicationBarModelTest, RestoreTakesTheRecordsSizeAndFloatsWithoutAdvancedUI) {
    AppBarState first = docked(kEdgeFloating);
    bar.restoreState(first);
    EXPECT_EQ(window.rect, (Rect{300, 200, 700, 500}));

    AppBarState shorter = docked(kEdgeRight, true);
    shorter.size = 20;
    shorter.floatingRect = Rect{5, 6, 7, 8};
    bar.restoreState(shorter);
    EXPECT_EQ(bar.state().size, 36);
    EXPECT_EQ(bar.state().edge, kEdgeRight);
    EXPECT_EQ(bar.state().pinned, 1);
    EXPECT_EQ(bar.state().floatingRect, (Rect{300, 200, 700, 500}));

    AppBarState damaged = docked(kEdgeLeft);
    damaged.size = -1;
    bar.restoreState(damaged);
    EXPECT_EQ(bar.state().edge, kEdgeRight);

    // A docked record with AdvancedUI off: the bar floats where it was
    // saved and does not hide off the screen.
    settings.advancedUI = 0;
    bar.restoreState(docked(kEdgeRight));
    EXPECT_EQ(bar.state().edge, kEdgeFloating);
    EXPECT_EQ(window.rect, (Rect{300, 200, 700, 500}));
    EXPECT_EQ(window.edgesChanged.back(), kEdgeFloating);
}

TEST_F(ApplicationBarModelTest, SlidesOnlyWithAdvancedUI) {
    bar.restoreState(docked(kEdgeRight));
    finishAnimation();
    settings.advancedUI = 0;
    Rect before = window.rect;
    bar.onNonClientMouseMove();
    bar.onActivate(false);
    EXPECT_EQ(window.rect, before);
    EXPECT_FALSE(bar.isAnimating());

    settings.advancedUI = 1;
    bar.onNonClientMouseMove();
    finishAnimation();
    EXPECT_TRUE(bar.isShown());
    bar.onActivate(true);
    EXPECT_TRUE(bar.isShown());
    bar.onActivate(false);
    finishAnimation();
    EXPECT_FALSE(bar.isShown());
}

// Activation leaving the slid-out bar hides it only when it goes to
// another window than the bar's own.
TEST_F(ApplicationBarModelTest, ActivationMovingToItsOwnWindowsKeepsTheBarOut) {
    struct Case {
        const char* what;
        WindowId nowActive;
        bool hides;
    };
    const Case cases[] = {
        {"another program", 0, true},
        {"another window", kOtherWindow, true},
        {"its own dialog", kOwnDialog, false},
        {"the window beside it", kBesideWindow, false},
    };
    for (const Case& c : cases) {
        bar.restoreState(docked(kEdgeRight));
        bar.slide(true);
        finishAnimation();
        ASSERT_TRUE(bar.isShown()) << c.what;
        shell.foreground = c.nowActive;
        bar.onActivate(false, c.nowActive);
        finishAnimation();
        EXPECT_EQ(!bar.isShown(), c.hides) << c.what;
        // Nor does the timer hide it while that window is active.
        if (!c.hides) {
            shell.cursor = Point{10, 10};
            bar.onTimer();
            finishAnimation();
            EXPECT_TRUE(bar.isShown()) << c.what << ", at the tick";
        }
    }
}

// A bar being moved never slides: hidden at the edge it is dragged to, it
// would leave the pointer's hold.
TEST_F(ApplicationBarModelTest, NoSlideWhileTheBarIsMoved) {
    bar.restoreState(docked(kEdgeRight));
    bar.slide(true);
    finishAnimation();
    bar.onEnterSizeMove();
    bar.onMoving(Point{1000, 300});
    const Rect held = window.rect;
    shell.foreground = kOtherWindow;
    shell.cursor = Point{10, 10};
    bar.onTimer();
    bar.onActivate(false, kOtherWindow);
    EXPECT_FALSE(bar.isAnimating());
    EXPECT_EQ(window.rect, held);
    EXPECT_TRUE(bar.isShown());
}

// The timer runs only while it has work: docked with AdvancedUI on and out
// (it hides when the pointer leaves) or pinned, or sliding. A floating bar,
// a hidden one (the window beside it tells when the pointer comes), or any
// bar without AdvancedUI, never wakes the program.
TEST_F(ApplicationBarModelTest, TheTimerRunsOnlyWhileDockedAndOutOrSliding) {
    struct Case {
        const char* what;
        int advancedUI;
        int edge;
        bool pinned;
        bool running;
    };
    const Case cases[] = {
        {"floating without AdvancedUI", 0, kEdgeFloating, false, false},
        {"docked record without AdvancedUI", 0, kEdgeRight, false, false},
        {"floating with AdvancedUI", 1, kEdgeFloating, false, false},
        {"docked right, hidden", 1, kEdgeRight, false, false},
        {"docked left, hidden", 1, kEdgeLeft, false, false},
        {"docked right, pinned", 1, kEdgeRight, true, true},
    };
    for (const Case& c : cases) {
        settings.advancedUI = c.advancedUI;
        window.timerRunning = !c.running;
        bar.restoreState(docked(c.edge, c.pinned));
        finishAnimation();
        EXPECT_EQ(window.timerRunning, c.running) << c.what;
        EXPECT_EQ(bar.timerNeeded(), c.running) << c.what;
    }
    // A slide from a floating place (the bar just dropped at an edge) runs
    // it until the slide ends; docked, it goes on.
    settings.advancedUI = 1;
    bar.restoreState(docked(kEdgeFloating));
    bar.onEnterSizeMove();
    window.rect = Rect{800, 100, 1200, 400};
    bar.onMoving(Point{1000, 200});
    bar.onExitSizeMove();
    EXPECT_TRUE(bar.isAnimating());
    EXPECT_TRUE(window.timerRunning);
    finishAnimation();
    EXPECT_TRUE(window.timerRunning) << "out at the right, under the pointer";
    shell.cursor = Point{100, 300};
    bar.onTimer();
    EXPECT_TRUE(window.timerRunning) << "sliding away";
    finishAnimation();
    EXPECT_FALSE(window.timerRunning) << "away";
    shell.foreground = kBar;
    bar.slide(true);
    finishAnimation();
    EXPECT_TRUE(window.timerRunning) << "out again";
    // Dragged back inside the work area, it floats and the timer stops.
    bar.onEnterSizeMove();
    window.rect = Rect{300, 100, 700, 400};
    bar.onMoving(Point{500, 200});
    bar.onExitSizeMove();
    finishAnimation();
    EXPECT_EQ(bar.state().edge, kEdgeFloating);
    EXPECT_FALSE(window.timerRunning);
}

// Without a running timer, a full-screen program takes the floating bar's
// topmost place at once.
TEST_F(ApplicationBarModelTest, AFloatingBarLeavesTheTopAtOnceForAFullScreenApp) {
    settings.alwaysOnTop = 1;
    bar.restoreState(docked(kEdgeFloating));
    ASSERT_TRUE(shell.isTopmost(kBar));
    shell.bars.reportFullScreenApp(true);
    EXPECT_FALSE(shell.isTopmost(kBar));
    shell.bars.reportFullScreenApp(false);
    EXPECT_TRUE(shell.isTopmost(kBar));
}

TEST_F(ApplicationBarModelTest, RaisesALowBarAboveTheDock) {
    struct Case {
        int dockVertical;
        Rect rect;
        Rect expected;
    };
    const Case cases[] = {
        {0, {624, 700, 1024, 900}, {624, 608, 1024, 808}},  // 768 - 40 - 120
        {50, {624, 700, 1024, 900}, {624, 678, 1024, 878}}, // 768 - 40 - 50
        {0, {-400, 650, 0, 850}, {-400, 608, 0, 808}},      // at the left edge
        {0, {100, 700, 500, 900}, {100, 700, 500, 900}},    // touches neither side
        {0, {624, 600, 1024, 800}, {624, 600, 1024, 800}},  // high enough
    };
    for (const Case& c : cases) {
        window.dockVertical = c.dockVertical;
        Rect rect = c.rect;
        bar.raiseAboveDock(rect);
        EXPECT_EQ(rect, c.expected) << c.dockVertical << " " << c.rect.top;
    }
}

TEST_F(ApplicationBarModelTest, SizingRoundsTheClientAreaToTheSteps) {
    shell.margins[kBar] = FrameMargins{4, 23, 4, 4};
    const Rect dragged{100, 100, 100 + 8 + 203, 100 + 27 + 198};
    struct Case {
        int step;
        int side;
        Rect expected;
    };
    const Case cases[] = {
        {10, kSizeBottomRight, {100, 100, 308, 327}},
        {10, kSizeTopLeft, {103, 98, 311, 325}},
        {10, kSizeRight, {100, 100, 308, 325}},
        {10, kSizeBottom, {100, 100, 311, 327}},
        {1, kSizeBottomRight, dragged},
        {0, kSizeBottomRight, dragged}, // a step below 1 counts as 1
    };
    for (const Case& c : cases) {
        bar.setParameters(kFrameEdgeFlags, c.step, c.step);
        Rect rect = dragged;
        bar.onSizing(c.side, rect);
        EXPECT_EQ(rect, c.expected) << c.step << " side " << c.side;
    }
}

TEST_F(ApplicationBarModelTest, ForcesTheForegroundOncePerRefusingWindow) {
    shell.foreground = kOwnDialog;
    bar.forceForeground();
    EXPECT_TRUE(shell.raised.empty()) << "its own dialog is in front";

    shell.foreground = 0; // another program
    bar.forceForeground();
    EXPECT_EQ(shell.raised, (std::vector<WindowId>{kBar}));
    EXPECT_EQ(window.focused, 1);

    shell.foreground = kOtherWindow;
    shell.refuseForeground = true;
    bar.forceForeground();
    EXPECT_EQ(ApplicationBarModel::lastRefusedForeground(), kOtherWindow);
    bar.forceForeground();
    EXPECT_EQ(shell.raised.size(), 2u) << "not tried again for the same window";
}

TEST_F(ApplicationBarModelTest, PositionChangesReapplyOnlyANonHidingDockedBar) {
    bar.restoreState(docked(kEdgeFloating));
    int placements = static_cast<int>(window.placements.size());
    bar.onAppBarPosChanged();
    EXPECT_EQ(static_cast<int>(window.placements.size()), placements);

    AppBarState record = docked(kEdgeRight);
    bar.restoreState(record);
    ASSERT_EQ(bar.state().autoHide, 1);
    int changes = static_cast<int>(window.edgesChanged.size());
    bar.onAppBarNotify(kBarPositionsChanged, 0);
    EXPECT_EQ(static_cast<int>(window.edgesChanged.size()), changes);
}

// A bar floating until now (auto-hide just turned on) and dropped at an
// edge stays out under the pointer; it hides once the pointer has left.
TEST_F(ApplicationBarModelTest, TheFirstDockStaysOutUntilThePointerLeaves) {
    bar.restoreState(docked(kEdgeFloating));
    ASSERT_FALSE(bar.isShown());
    bar.onEnterSizeMove();
    window.rect = Rect{800, 100, 1200, 400};
    shell.cursor = Point{1000, 110};
    bar.onMoving(shell.cursor);
    bar.onExitSizeMove();
    finishAnimation();
    EXPECT_EQ(bar.state().edge, kEdgeRight);
    EXPECT_TRUE(bar.isShown());
    EXPECT_EQ(window.rect, (Rect{624, 100, 1024, 400})) << "out at the right edge";
    EXPECT_TRUE(window.timerRunning);
    bar.onTimer();
    EXPECT_TRUE(bar.isShown()) << "the pointer is still on it";

    shell.cursor = Point{100, 300};
    bar.onTimer();
    finishAnimation();
    EXPECT_FALSE(bar.isShown());
    EXPECT_EQ(window.rect, (Rect{1024, 100, 1424, 400}));
}

// Auto-hide turned off floats the docked bar where it stands when out,
// wholly on the screen: not where it was dragged to the edge from, nor
// where a slide has it at the moment.
TEST_F(ApplicationBarModelTest, FloatingOnScreenTakesTheDockedPlaceWhenOut) {
    struct Case {
        const char* what;
        int edge;
        bool midSlide;
        Rect expected;
    };
    const Case cases[] = {
        {"hidden at the left", kEdgeLeft, false, {0, 200, 400, 500}},
        {"sliding away at the left", kEdgeLeft, true, {0, 200, 400, 500}},
        {"hidden at the right", kEdgeRight, false, {624, 200, 1024, 500}},
        {"sliding away at the right", kEdgeRight, true, {624, 200, 1024, 500}},
    };
    for (const Case& c : cases) {
        settings.advancedUI = 1;
        window.rect = Rect{-258, 200, 142, 500}; // dropped with most of it off the screen
        AppBarState record = docked(c.edge);
        record.floatingRect = window.rect;
        bar.restoreState(record);
        finishAnimation();
        if (c.midSlide) {
            shell.foreground = kBar;
            bar.slide(true);
            finishAnimation();
            shell.foreground = 0;
            bar.slide(false);
            shell.advance(100);
            ASSERT_TRUE(bar.animationFrame()) << c.what;
        }
        settings.advancedUI = 0;
        bar.floatOnScreen();
        EXPECT_EQ(bar.state().edge, kEdgeFloating) << c.what;
        EXPECT_FALSE(bar.isAnimating()) << c.what;
        EXPECT_FALSE(bar.animationFrame()) << c.what << ": the slide goes on";
        EXPECT_EQ(window.rect, c.expected) << c.what;
        EXPECT_EQ(bar.state().floatingRect, c.expected) << c.what;
    }
}

} // namespace
} // namespace orvane::app
