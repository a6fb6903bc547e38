#include "orvane/app/StatusBarModel.h"

#include "orvane/app/FrameCommands.h"
#include "orvane/app/LevelStripes.h"

#include <gtest/gtest.h>
#include <vector>

namespace orvane::app {
namespace {

TEST(LevelStripesTest, StripesGrowUpwardInStepsOfFour) {
    // The status window's first bar runs from row 9 to row 36.
    EXPECT_EQ(levelStripeRows(9, 36, 100), (std::vector<int>{36, 32, 28, 24, 20, 16, 12}));
    EXPECT_EQ(levelStripeRows(9, 36, 50), (std::vector<int>{36, 32, 28, 24}));
    EXPECT_TRUE(levelStripeRows(9, 36, 0).empty());
    EXPECT_EQ(levelStripeRows(9, 36, 3), (std::vector<int>{})) << "less than one row";
    EXPECT_EQ(levelStripeRows(9, 36, 4), (std::vector<int>{36}));
    EXPECT_EQ(levelStripeRows(9, 36, 250), levelStripeRows(9, 36, 100));
    EXPECT_TRUE(levelStripeRows(9, 36, -5).empty());
    // The toolbar's bar of a 41-pixel button: 27 rows, half of it 13.
    EXPECT_EQ(levelStripeRows(7, 34, 50), (std::vector<int>{34, 30, 26, 22}));
}

TEST(StatusBarModelTest, ButtonsSendTheirLegendCommands) {
    struct Case {
        Point point;
        int command;
    };
    const Case cases[] = {
        {{14, 2}, kCmdShowMessages},
        {{45, 33}, kCmdShowMessages},
        {{46, 20}, 0},
        {{20, 50}, kCmdShowFiles},
        {{30, 100}, kCmdShowPeople},
        {{30, 120}, 0},
        {{5, 20}, 0},
        {{30, 36}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StatusBarModel::commandAt(c.point), c.command) << c.point.x << "," << c.point.y;
    }
}

TEST(StatusBarModelTest, HoverHeatsOneButtonAndTheTimerCoolsIt) {
    StatusBarModel model;
    auto change = model.mouseMoved({20, 10});
    EXPECT_EQ(model.hotIndex(), 0);
    EXPECT_TRUE(change.repaint);
    EXPECT_TRUE(change.startTimer);

    change = model.mouseMoved({21, 11});
    EXPECT_FALSE(change.repaint) << "already hot";
    EXPECT_FALSE(change.startTimer);

    change = model.hoverTimer({21, 11});
    EXPECT_FALSE(change.stopTimer) << "still over the button";
    EXPECT_EQ(model.hotIndex(), 0);

    change = model.mouseMoved({20, 50});
    EXPECT_EQ(model.hotIndex(), 1);
    EXPECT_TRUE(change.startTimer);

    change = model.hoverTimer({200, 200});
    EXPECT_EQ(model.hotIndex(), -1);
    EXPECT_TRUE(change.repaint);
    EXPECT_TRUE(change.stopTimer);

    model.mouseMoved({20, 80});
    change = model.mouseMoved({5, 130});
    EXPECT_EQ(model.hotIndex(), -1) << "the empty area cools every button";
    EXPECT_TRUE(change.repaint);
    EXPECT_FALSE(model.mouseLeft().repaint) << "nothing was hot";
}

TEST(StatusBarModelTest, LevelsAndOpacity) {
    StatusBarModel model;
    model.setLevel(0, 150);
    model.setLevel(2, -3);
    EXPECT_EQ(model.level(0), 100);
    EXPECT_EQ(model.level(2), 0);
    EXPECT_EQ(StatusBarModel::alphaForPercent(20), 51);
    EXPECT_EQ(StatusBarModel::alphaForPercent(60), 153);
    EXPECT_EQ(StatusBarModel::alphaForPercent(100), 255);
}

} // namespace
} // namespace orvane::app
