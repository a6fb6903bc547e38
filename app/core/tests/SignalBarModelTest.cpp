// The signal bar's areas, level lines, marker, hover and click rules, and
// its place beside the frame.

#include "orvane/app/SignalBarModel.h"

#include "orvane/app/AppBarState.h"
#include "orvane/app/FrameCommands.h"

#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace orvane::app {
namespace {

struct RecordingTimers : SignalBarTimers {
    void startTimer(int id, int ms) override {
        running.insert(id);
        started.push_back(id);
        EXPECT_EQ(ms, 200);
    }
    void killTimer(int id) override { running.erase(id); }
    void invalidate() override { ++invalidated; }
    std::set<int> running;
    std::vector<int> started;
    int invalidated = 0;
};

TEST(SignalBarModelTest, AreasStandOnTheSideAwayFromTheFrame) {
    RecordingTimers timers;
    SignalBarModel bar(timers, kEdgeLeft);
    ASSERT_EQ(bar.areas().size(), 3u);
    EXPECT_EQ(bar.areas()[0].levelRect, (Rect{33, 19, 37, 32})) << "levels on the right";
    EXPECT_EQ(bar.areas()[2].bounds, (Rect{6, 68, 33, 96}));
    EXPECT_EQ(bar.areas()[2].commandId, kCmdShowPeople);
    EXPECT_EQ(bar.markerPosition(), (Point{0, 18}));
    EXPECT_EQ(SignalBarModel::marker(kEdgeLeft)[3], (Point{7, 6})) << "points right";

    for (int edge : {kEdgeFloating, kEdgeRight, kEdgeTop}) {
        bar.setSide(edge);
        EXPECT_EQ(bar.areas()[0].levelRect, (Rect{4, 20, 8, 33})) << edge;
        EXPECT_EQ(bar.areas()[2].levelRect, (Rect{4, 78, 8, 91})) << edge;
        EXPECT_EQ(bar.markerPosition(), (Point{34, 18})) << edge;
        EXPECT_EQ(SignalBarModel::marker(edge)[3], (Point{0, 6})) << "points left";
    }
    EXPECT_EQ(SignalBarModel::outline(kEdgeLeft).size(), 34u);
    EXPECT_EQ(SignalBarModel::outline(kEdgeRight).size(), 31u);
}

TEST(SignalBarModelTest, LevelLinesFromTheBottomUp) {
    const Rect area0{33, 19, 37, 32};
    struct Case {
        int level;
        std::vector<int> rows;
    };
    const Case cases[] = {
        {100, {32, 30, 28, 26, 24, 22, 20}},
        {50, {32, 30, 28, 26}}, // stop = 32 - 6.5, truncated: 25
        {0, {}},
        {8, {32}},      // stop = 32 - 1.04 = 30.96 -> 30
        {1, {32}},      // any level shows the bottom line: 31.87 -> 31
        {16, {32, 30}}, // 32 - 2.08 = 29.92 -> 29
        {140, {32, 30, 28, 26, 24, 22, 20}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SignalBarModel::levelRows(area0, c.level), c.rows) << c.level;
    }
}

TEST(SignalBarModelTest, HoverHighlightsOneAreaAndArmsTheTimers) {
    RecordingTimers timers;
    SignalBarModel bar(timers, kEdgeRight);
    bar.trackHover(Point{20, 20});
    EXPECT_TRUE(bar.areas()[0].highlighted);
    EXPECT_TRUE(bar.revealPending());
    EXPECT_EQ(timers.started,
              (std::vector<int>{SignalBarModel::kRevealTimer, SignalBarModel::kHoverTimer}));

    bar.trackHover(Point{21, 21}); // same area: nothing new
    EXPECT_EQ(timers.started.size(), 2u);

    bar.trackHover(Point{20, 50}); // the files area
    EXPECT_FALSE(bar.areas()[0].highlighted);
    EXPECT_TRUE(bar.areas()[1].highlighted);
    EXPECT_EQ(bar.hoverIndex(), 1);

    // The hover timer keeps the highlight while the cursor stays on it.
    EXPECT_FALSE(bar.onTimer(SignalBarModel::kHoverTimer, Point{20, 50}));
    EXPECT_TRUE(bar.areas()[1].highlighted);
    EXPECT_TRUE(timers.running.count(SignalBarModel::kHoverTimer));
    // ... and ends it once the cursor has left.
    bar.onTimer(SignalBarModel::kHoverTimer, Point{200, 50});
    EXPECT_FALSE(bar.areas()[1].highlighted);
    EXPECT_EQ(bar.hoverIndex(), 0);
    EXPECT_FALSE(timers.running.count(SignalBarModel::kHoverTimer));

    // Outside the areas (the drag region) nothing stays highlighted.
    bar.trackHover(Point{20, 50});
    int before = timers.invalidated;
    bar.trackHover(Point{20, 102});
    EXPECT_FALSE(bar.areas()[1].highlighted);
    EXPECT_GT(timers.invalidated, before);
}

TEST(SignalBarModelTest, RevealOnlyWhenTheCursorRestedOnTheBar) {
    RecordingTimers timers;
    SignalBarModel bar(timers, kEdgeRight);
    struct Case {
        Point cursorWhenTimerEnds;
        bool reveals;
    };
    const Case cases[] = {{{20, 20}, true}, {{20, 105}, true}, {{60, 20}, false}, {{-1, 5}, false}};
    for (const Case& c : cases) {
        bar.trackHover(Point{20, 20});
        ASSERT_TRUE(bar.revealPending());
        EXPECT_EQ(bar.onTimer(SignalBarModel::kRevealTimer, c.cursorWhenTimerEnds), c.reveals)
            << c.cursorWhenTimerEnds.x << "," << c.cursorWhenTimerEnds.y;
        EXPECT_FALSE(bar.revealPending());
        EXPECT_FALSE(timers.running.count(SignalBarModel::kRevealTimer));
    }
}

TEST(SignalBarModelTest, ClickSelectsTheAreasLegend) {
    RecordingTimers timers;
    SignalBarModel bar(timers, kEdgeLeft);
    EXPECT_EQ(bar.click(Point{10, 80}), kCmdShowPeople);
    EXPECT_EQ(bar.selectedIndex(), 2);
    EXPECT_EQ(bar.markerPosition(), (Point{0, 80}));
    EXPECT_EQ(bar.click(Point{10, 102}), 0) << "below the areas";
    EXPECT_EQ(bar.click(Point{33, 20}), 0) << "right and bottom edges lie outside";
    EXPECT_EQ(bar.selectedIndex(), 2);
    EXPECT_EQ(bar.areaAt(Point{6, 10}), 0);
}

TEST(SignalBarModelTest, StandsBesideTheFrameAndTheFrameFollowsIt) {
    ShellMetrics metrics;
    SignalBarOffsets offsets = signalBarOffsets(metrics, 43, 20, false);
    EXPECT_EQ(offsets.x, 2 + 4 + 2);
    EXPECT_EQ(offsets.y, 43 + 20 + 4 + 19 + 6);
    EXPECT_EQ(signalBarOffsets(metrics, 43, 20, true).y, offsets.y + 19);

    const Rect frame{600, 100, 1000, 600};
    // Docked left: right of the frame, overlapping it by offsets.x.
    EXPECT_EQ(signalBarPosition(frame, kEdgeLeft, offsets), (Point{992, 192}));
    // Floating or docked right: left of the frame.
    EXPECT_EQ(signalBarPosition(frame, kEdgeFloating, offsets), (Point{567, 192}));
    EXPECT_EQ(signalBarPosition(frame, kEdgeRight, offsets), (Point{567, 192}));

    for (int edge : {kEdgeLeft, kEdgeRight}) {
        Point at = signalBarPosition(frame, edge, offsets);
        Rect bar{at.x + 30, at.y - 7, at.x + 30 + 41, at.y - 7 + 109};
        Point frameAt = frameBesideSignalBar(bar, frame, edge, offsets);
        EXPECT_EQ(frameAt, (Point{630, 93})) << edge;
    }
}

} // namespace
} // namespace orvane::app
