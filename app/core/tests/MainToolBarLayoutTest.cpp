// The toolbar's button sets, level stripes and pictures.

#include "orvane/app/MainToolBarLayout.h"

#include "orvane/app/FrameCommands.h"

#include <gtest/gtest.h>
#include <vector>

namespace orvane::app {
namespace {

TEST(MainToolBarLayoutTest, ButtonSetsAndComboPlace) {
    ToolBarSet basic = toolBarButtons(false);
    std::vector<std::pair<int, Rect>> expected = {{kCmdShowMessages, {0, 0, 52, 41}},
                                                  {kCmdShowFiles, {52, 0, 104, 41}},
                                                  {kCmdShowPeople, {104, 0, 156, 41}},
                                                  {0, {156, 0, 180, 41}},
                                                  {kCmdWatchApplications, {180, 0, 216, 41}}};
    ASSERT_EQ(basic.buttons.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(basic.buttons[i].command, expected[i].first) << i;
        EXPECT_EQ(basic.buttons[i].rect, expected[i].second) << i;
    }
    EXPECT_EQ(basic.height(), 43);
    EXPECT_EQ(toolBarComboRect(basic, 600), (Rect{222, 8, 599, 208}));
    EXPECT_EQ(basic.find(kCmdLockWindow), nullptr);

    ToolBarSet advanced = toolBarButtons(true);
    ASSERT_EQ(advanced.buttons.size(), 3u);
    EXPECT_EQ(advanced.buttons[0].command, kCmdLockWindow);
    EXPECT_TRUE(advanced.buttons[0].checkBox);
    EXPECT_EQ(advanced.buttons[0].rect, (Rect{0, 0, 37, 37}));
    EXPECT_EQ(advanced.buttons[1].rect, (Rect{37, 0, 61, 37}));
    EXPECT_EQ(advanced.buttons[2].rect, (Rect{61, 0, 98, 37}));
    EXPECT_EQ(advanced.find(kCmdShowMessages), nullptr);
    EXPECT_EQ(toolBarComboRect(advanced, 600).left, 104);
}

TEST(MainToolBarLayoutTest, LegendButtonStripesGrowUpwardWithTheLevel) {
    const Rect button{52, 0, 104, 41}; // 41 high: m = 4, the bar spans 27 rows
    struct Case {
        int level;
        bool pressed;
        std::vector<int> rows;
    };
    const Case cases[] = {
        {50, false, {34, 30, 26, 22}}, // h = 13: bottom - 7, - 11, - 15, - 19
        {100, false, {34, 30, 26, 22, 18, 14, 10}},
        {0, false, {}},
        {1, false, {}}, // 27 x 0.01 truncates to nothing
        {4, false, {34}},
        {50, true, {35, 31, 27, 23}},
        {250, false, {34, 30, 26, 22, 18, 14, 10}}, // capped at 100
        {-20, false, {}},
    };
    for (const Case& c : cases) {
        LegendButtonPaint paint = legendButtonPaint(button, 1, c.pressed, c.level);
        EXPECT_EQ(paint.stripeRows, c.rows) << c.level << " pressed " << c.pressed;
    }
    LegendButtonPaint paint = legendButtonPaint(button, 1, false, 50);
    EXPECT_EQ(paint.picture, (Point{68, 4}));
    EXPECT_EQ(paint.sourceX, 32);
    EXPECT_EQ(paint.stripeLeft, 56);
    EXPECT_EQ(paint.stripeRight, 65);
    LegendButtonPaint pressed = legendButtonPaint(button, 2, true, 50);
    EXPECT_EQ(pressed.picture, (Point{69, 5}));
    EXPECT_EQ(pressed.sourceX, 64);
    EXPECT_EQ(pressed.stripeLeft, 57);
}

TEST(MainToolBarLayoutTest, ToggleButtonPictures) {
    EXPECT_EQ(toggleButtonPicture(Rect{180, 0, 216, 41}), (Point{182, 4}));
    EXPECT_EQ(toggleButtonSource(kCmdWatchApplications, false), 96);
    EXPECT_EQ(toggleButtonSource(kCmdWatchApplications, true), 128);
    EXPECT_EQ(toggleButtonSource(kCmdLockWindow, false), 160);
    EXPECT_EQ(toggleButtonSource(kCmdLockWindow, true), 160);
    EXPECT_EQ(toggleButtonImage(false, true), ToolBarImage::Disabled);
    EXPECT_EQ(toggleButtonImage(true, true), ToolBarImage::Hot);
    EXPECT_EQ(toggleButtonImage(true, false), ToolBarImage::Normal);
}

} // namespace
} // namespace orvane::app
