#include "orvane/app/AppBarState.h"
#include "orvane/app/FrameCommands.h"
#include "orvane/app/FrameGeometry.h"
#include "orvane/app/FrameTexts.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace orvane::app {
namespace {

constexpr ScreenSize kScreen{1024, 768};
constexpr FrameMargins kMargins{4, 24, 4, 4};

TEST(AppBarStateTest, RecordIsNineLittleEndianValues) {
    AppBarState state;
    state.edge = kEdgeFloating;
    state.autoHide = 1;
    state.floatingRect = Rect{-5, 10, 0x01020304, 700};
    const auto bytes = encodeAppBarState(state);
    EXPECT_EQ(bytes[0], 36);
    EXPECT_EQ(bytes[4], 0xFE) << "edge -2";
    EXPECT_EQ(bytes[7], 0xFF);
    EXPECT_EQ(bytes[28], 0x04);
    EXPECT_EQ(bytes[31], 0x01);
    EXPECT_EQ(decodeAppBarState(bytes), state);
    const std::vector<std::uint8_t> shorter(bytes.begin(), bytes.end() - 1);
    EXPECT_FALSE(decodeAppBarState(shorter));
}

TEST(FrameGeometryTest, FirstStartRecordAndPlacement) {
    const AppBarState defaults = defaultWindowState(kScreen);
    EXPECT_EQ(defaults.size, 36);
    EXPECT_EQ(defaults.edge, kEdgeRight);
    EXPECT_EQ(defaults.autoHide, 1);
    EXPECT_EQ(defaults.topmost, 1);
    EXPECT_EQ(defaults.pinned, 0);
    EXPECT_EQ(defaults.floatingRect, (Rect{512, 192, 1024, 576}));

    // The client rectangle grown by the frame.
    const Rect window{508, 168, 1028, 580};
    const StartPlacement docked = startPlacement(std::nullopt, kScreen, kMargins, true);
    EXPECT_EQ(docked.moveTo, window);
    EXPECT_EQ(docked.state.edge, kEdgeRight);
    EXPECT_EQ(docked.state.floatingRect, window);
    const StartPlacement floating = startPlacement(std::nullopt, kScreen, kMargins, false);
    EXPECT_EQ(floating.moveTo, window);
    EXPECT_EQ(floating.state.edge, kEdgeFloating) << "without auto-hide the bar only floats";
}

// The status window's default place (screen width - 60, screen height / 8)
// lies inside the first start's frame; it moves where the frame leaves its
// buttons free.
TEST(FrameGeometryTest, AtFirstStartTheStatusWindowStaysClearOfTheFrame) {
    struct Case {
        const char* name;
        Rect frame;
        Rect status;
        Point expected;
    };
    const Case cases[] = {
        {"free where it is", {100, 300, 500, 600}, {964, 96, 1020, 234}, {964, 96}},
        {"above the frame", {508, 168, 1028, 580}, {964, 96, 1020, 234}, {964, 22}},
        {"left of a frame at the top", {508, 40, 1028, 580}, {964, 96, 1020, 234}, {444, 40}},
        {"never off the left edge", {20, 40, 1028, 580}, {964, 96, 1020, 234}, {0, 40}},
    };
    for (const Case& c : cases) {
        const Point at = statusWindowClearOf(c.frame, c.status);
        EXPECT_EQ(at.x, c.expected.x) << c.name;
        EXPECT_EQ(at.y, c.expected.y) << c.name;
    }
}

TEST(FrameGeometryTest, StoredStateIsTakenOnlyWhole) {
    AppBarState stored;
    stored.edge = kEdgeFloating;
    stored.topmost = 1;
    stored.floatingRect = Rect{10, 20, 400, 300};
    const auto record = encodeAppBarState(stored);
    const std::vector<std::uint8_t> bytes(record.begin(), record.end());

    struct Case {
        const char* name;
        std::optional<std::vector<std::uint8_t>> value;
        bool taken;
    };
    std::vector<std::uint8_t> longer = bytes;
    longer.push_back(0);
    const Case cases[] = {
        {"missing", std::nullopt, false},
        {"35 bytes", std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 1), false},
        {"36 bytes", bytes, true},
        {"37 bytes", longer, false},
        {"empty", std::vector<std::uint8_t>{}, false},
    };
    for (const Case& c : cases) {
        std::optional<std::span<const std::uint8_t>> value;
        if (c.value) {
            value = std::span<const std::uint8_t>(*c.value);
        }
        const StartPlacement placement = startPlacement(value, kScreen, kMargins, true);
        if (c.taken) {
            EXPECT_EQ(placement.state, stored) << c.name;
            EXPECT_FALSE(placement.moveTo) << c.name << ": floating, the bar places it";
        } else {
            EXPECT_EQ(placement.state.edge, kEdgeRight) << c.name;
            EXPECT_EQ(placement.moveTo, (Rect{508, 168, 1028, 580})) << c.name;
        }
    }
}

TEST(FrameGeometryTest, StoredDockedEdgeMovesToItsRectangleAndFloatsWithoutAutoHide) {
    AppBarState stored;
    stored.edge = kEdgeLeft;
    stored.autoHide = 1;
    stored.floatingRect = Rect{100, 100, 500, 400};
    const auto record = encodeAppBarState(stored);
    const StartPlacement on =
        startPlacement(std::span<const std::uint8_t>(record), kScreen, kMargins, true);
    EXPECT_EQ(on.state.edge, kEdgeLeft);
    EXPECT_EQ(on.moveTo, stored.floatingRect);
    const StartPlacement off =
        startPlacement(std::span<const std::uint8_t>(record), kScreen, kMargins, false);
    EXPECT_EQ(off.state.edge, kEdgeFloating);
    EXPECT_EQ(off.state.floatingRect, stored.floatingRect);

    stored.edge = kEdgeNone;
    const auto unregistered = encodeAppBarState(stored);
    EXPECT_FALSE(
        startPlacement(std::span<const std::uint8_t>(unregistered), kScreen, kMargins, true)
            .moveTo);
}

// A frame whose title bar is not on a screen (dropped half off it, or left
// on a screen since removed) is moved wholly onto the nearest screen; one
// whose title bar can be reached stays where it is.
TEST(FrameGeometryTest, ATitleBarOffTheScreenBringsTheFrameOntoTheNearestScreen) {
    const Rect primary{0, 0, 1024, 768};
    const Rect leftScreen{-800, 0, 0, 600};
    struct Case {
        const char* name;
        std::vector<Rect> screens;
        Rect window;
        std::optional<Rect> moved;
    };
    const Case cases[] = {
        {"on the screen", {primary}, {100, 100, 500, 400}, std::nullopt},
        {"only its side borders off", {primary}, {-4, 100, 1028, 400}, std::nullopt},
        {"only its bottom below the screen", {primary}, {100, 600, 500, 900}, std::nullopt},
        {"half off the right edge", {primary}, {824, 100, 1224, 400}, Rect{624, 100, 1024, 400}},
        {"above the top", {primary}, {100, -10, 500, 290}, Rect{100, 0, 500, 300}},
        {"title bar below the bottom", {primary}, {100, 760, 500, 1060}, Rect{100, 468, 500, 768}},
        {"wholly off to the left", {primary}, {-900, 50, -500, 350}, Rect{0, 50, 400, 350}},
        {"taller than the screen", {primary}, {-50, -50, 350, 950}, Rect{0, 0, 400, 1000}},
        {"on a second screen", {leftScreen, primary}, {-700, 50, -300, 350}, std::nullopt},
        {"across two screens, mostly left",
         {leftScreen, primary},
         {-300, 50, 100, 350},
         Rect{-400, 50, 0, 350}},
        {"nearest to the left screen, off both",
         {leftScreen, primary},
         {-700, 700, -300, 900},
         Rect{-700, 400, -300, 600}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(titleBarOnScreen(c.window, kMargins, c.screens), c.moved) << c.name;
    }
    // At the start, a stored rectangle is brought back the same way.
    AppBarState stored;
    stored.edge = kEdgeFloating;
    stored.floatingRect = Rect{824, 100, 1224, 400};
    const auto record = encodeAppBarState(stored);
    const StartPlacement placement =
        startPlacement(std::span<const std::uint8_t>(record), kScreen, kMargins, true);
    EXPECT_EQ(placement.state.floatingRect, (Rect{624, 100, 1024, 400}));
}

TEST(FrameGeometryTest, SizeLimitsAndPaneRows) {
    const MinMaxSizes sizes = frameMinMaxSizes(kScreen, kMargins);
    EXPECT_EQ(sizes.minTrackWidth, 368);
    EXPECT_EQ(sizes.minTrackHeight, 248);
    EXPECT_EQ(sizes.maxWidth, 682);
    EXPECT_EQ(sizes.maxHeight, 768);
    EXPECT_EQ(sizes.maxPosition, (Point{341, 0}));
    EXPECT_EQ(sizes.maxPosition.x + sizes.maxWidth, 1023) << "the right two thirds";

    EXPECT_EQ(singlePaneRect(400, 300, 50, 20), (Rect{0, 50, 400, 280}));
    EXPECT_EQ(viewAllRowHeight(300, 50, 20), 76);
    EXPECT_EQ(viewAllRowHeight(301, 50, 20), 77);
}

TEST(FrameGeometryTest, DisplayChangeBringsTheStatusWindowBack) {
    struct Case {
        Point topLeft;
        std::optional<Point> moved;
    };
    const std::optional<Point> back = Point{1024 - 60, 768 / 8};
    const Case cases[] = {
        {{20, 50}, std::nullopt}, {{1003, 717}, std::nullopt}, {{19, 50}, back},
        {{20, 49}, back},         {{1004, 100}, back},         {{100, 718}, back},
        {{2000, 1500}, back},     {{-300, 100}, back},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(statusWindowAfterDisplayChange(kScreen, c.topLeft), c.moved)
            << c.topLeft.x << "," << c.topLeft.y;
    }
}

TEST(FrameGeometryTest, OnlyAFrameWhollyOffTheDesktopIsCentred) {
    const Rect desktop{0, 0, 1024, 768};
    EXPECT_FALSE(centreIfOffScreen(desktop, Rect{100, 100, 500, 400}));
    EXPECT_FALSE(centreIfOffScreen(desktop, Rect{-300, -300, 100, 100})) << "bottom-right shows";
    EXPECT_FALSE(centreIfOffScreen(desktop, Rect{900, 700, 1300, 1000})) << "top-left shows";
    EXPECT_EQ(centreIfOffScreen(desktop, Rect{1100, 100, 1500, 400}), (Rect{312, 234, 712, 534}));
    EXPECT_EQ(centreIfOffScreen(desktop, Rect{-2000, 900, -1600, 1200}),
              (Rect{312, 234, 712, 534}));
}

TEST(FrameCommandsTest, EnabledAndCheckedFollowTheFrame) {
    struct Case {
        const char* name;
        int command;
        FrameCommandContext context;
        CommandState expected;
    };
    auto with = [](auto change) {
        FrameCommandContext c;
        change(c);
        return c;
    };
    const FrameCommandContext messages = with([](auto& c) { c.currentKind = kMessageLegend; });
    const FrameCommandContext viewAll = with([](auto& c) { c.viewAll = true; });
    const FrameCommandContext filesSelected = with([](auto& c) {
        c.currentKind = kFileLegend;
        c.currentHasSelection = true;
    });
    const FrameCommandContext peopleSelected = with([](auto& c) {
        c.currentKind = kPeopleLegend;
        c.currentHasSelection = true;
    });
    const Case cases[] = {
        {"messages shown", kCmdShowMessages, messages, {true, true}},
        {"files while messages", kCmdShowFiles, messages, {true, false}},
        {"people before any", kCmdShowPeople, {}, {true, false}},
        {"messages in view all", kCmdShowMessages, viewAll, {false, false}},
        {"files in view all", kCmdShowFiles, viewAll, {false, false}},
        {"people in view all", kCmdShowPeople, viewAll, {false, false}},
        {"view all off", kCmdViewAll, messages, {true, false}},
        {"view all on", kCmdViewAll, viewAll, {true, true}},
        {"status window basic",
         kCmdStatusWindow,
         with([](auto& c) { c.statusWindowVisible = true; }),
         {true, true}},
        {"status window advanced",
         kCmdStatusWindow,
         with([](auto& c) { c.advancedUI = true; }),
         {false, false}},
        {"following", kCmdWatchApplications, {}, {true, false}},
        {"not following",
         kCmdWatchApplications,
         with([](auto& c) { c.following = false; }),
         {true, true}},
        {"lock floating", kCmdLockWindow, {}, {false, false}},
        {"lock docked right, pinned",
         kCmdLockWindow,
         with([](auto& c) {
             c.effectiveEdge = kEdgeRight;
             c.pinned = true;
         }),
         {true, true}},
        {"lock docked left",
         kCmdLockWindow,
         with([](auto& c) { c.effectiveEdge = kEdgeLeft; }),
         {true, false}},
        {"lock unregistered",
         kCmdLockWindow,
         with([](auto& c) { c.effectiveEdge = kEdgeNone; }),
         {false, false}},
        {"save without entry", kCmdSaveProject, {}, {false, false}},
        {"save with entry",
         kCmdSaveProject,
         with([](auto& c) { c.comboHasSelectedEntry = true; }),
         {true, false}},
        {"copy from combo",
         kCmdCopy,
         with([](auto& c) {
             c.comboEditHasFocus = true;
             c.comboEditHasSelection = true;
         }),
         {true, false}},
        {"copy selection without focus",
         kCmdCopy,
         with([](auto& c) { c.comboEditHasSelection = true; }),
         {false, false}},
        {"copy message text",
         kCmdCopy,
         with([](auto& c) { c.messageTextHasSelection = true; }),
         {true, false}},
        {"cut needs combo selection",
         kCmdCut,
         with([](auto& c) { c.messageTextHasSelection = true; }),
         {false, false}},
        {"paste with text",
         kCmdPaste,
         with([](auto& c) {
             c.comboEditHasFocus = true;
             c.clipboardHasText = true;
         }),
         {true, false}},
        {"paste without focus",
         kCmdPaste,
         with([](auto& c) { c.clipboardHasText = true; }),
         {false, false}},
        {"move files", kCmdMove, filesSelected, {true, false}},
        {"move people", kCmdMove, peopleSelected, {false, false}},
        {"move nothing selected", kCmdMove, messages, {false, false}},
        {"delete files", kCmdDelete, filesSelected, {true, false}},
        {"delete people", kCmdDelete, peopleSelected, {false, false}},
        {"token from files", kCmdMakeToken, filesSelected, {true, false}},
        {"token from people", kCmdMakeToken, peopleSelected, {false, false}},
        {"group from people", kCmdNewGroup, peopleSelected, {true, false}},
        {"group from files", kCmdNewGroup, filesSelected, {false, false}},
        {"open", kCmdFileOpen, viewAll, {true, false}},
        {"select all", kCmdSelectAll, {}, {true, false}},
        {"undo", kCmdUndo, {}, {true, false}},
        {"options", kCmdOptions, {}, {true, false}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(frameCommandState(c.command, c.context), c.expected) << c.name;
    }
}

TEST(FrameTextsTest, StatusTextsAndProjectNames) {
    EXPECT_EQ(legendStatusText(kMessageLegend, 1), u"  1 message displayed");
    EXPECT_EQ(legendStatusText(kMessageLegend, 0), u"  0 messages displayed");
    EXPECT_EQ(legendStatusText(kFileLegend, 1), u"  1 file displayed");
    EXPECT_EQ(legendStatusText(kFileLegend, 12), u"  12 files displayed");
    EXPECT_EQ(legendStatusText(kPeopleLegend, 1), u"  1 person displayed");
    EXPECT_EQ(legendStatusText(kPeopleLegend, 2), u"  2 people displayed");
    EXPECT_EQ(viewAllStatusText(3, 0, 2), u"  3 messages, 0 files, 2 people displayed");
    EXPECT_EQ(viewAllStatusText(3, 0, 1), u"  3 messages, 0 files, 1 person displayed");
    EXPECT_EQ(viewAllStatusText(0, 1, 2), u"  0 messages, 1 file, 2 people displayed");
    EXPECT_EQ(viewAllStatusText(1, 1, 1), u"  1 message, 1 file, 1 person displayed");

    const std::pair<std::u16string, std::u16string> names[] = {
        {u"/p/plan.txt", u"/p/plan.txt.ovn"}, {u"/p/plan", u"/p/plan.ovn"},
        {u"/p/plan.ovn", u"/p/plan.ovn"},     {u"/p/plan.OVN", u"/p/plan.OVN"},
        {u"/p/plan.Ovn", u"/p/plan.Ovn"},     {u"/p.ovn/plan", u"/p.ovn/plan.ovn"},
        {u"/p/plan.", u"/p/plan..ovn"},
    };
    for (const auto& [chosen, saved] : names) {
        EXPECT_EQ(withProjectExtension(chosen), saved);
    }
}

} // namespace
} // namespace orvane::app
