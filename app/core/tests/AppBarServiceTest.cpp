// The in-process table of application bars and the bar's saved record.

#include "orvane/app/AppBarService.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace orvane::app {
namespace {

using Heard = std::vector<std::pair<int, std::intptr_t>>;

AppBarService::Notify recordInto(Heard& heard) {
    return [&heard](int code, std::intptr_t argument) { heard.emplace_back(code, argument); };
}

TEST(AppBarServiceTest, RegistersEachBarOnce) {
    AppBarService bars;
    Heard heard;
    EXPECT_TRUE(bars.add(7, recordInto(heard)));
    EXPECT_FALSE(bars.add(7, recordInto(heard)));
    EXPECT_FALSE(bars.add(0, recordInto(heard)));
    EXPECT_TRUE(bars.contains(7));
    EXPECT_TRUE(bars.remove(7));
    EXPECT_FALSE(bars.remove(7));
    EXPECT_FALSE(bars.contains(7));
}

TEST(AppBarServiceTest, ReservedSpaceNarrowsOtherBarsAndTellsThem) {
    AppBarService bars;
    Heard first;
    Heard second;
    bars.add(1, recordInto(first));
    bars.add(2, recordInto(second));

    Rect granted = bars.setPosition(1, kEdgeLeft, Rect{0, 0, 100, 768});
    EXPECT_EQ(granted, (Rect{0, 0, 100, 768}));
    EXPECT_EQ(second, (Heard{{kBarPositionsChanged, 0}}));
    EXPECT_TRUE(first.empty());

    EXPECT_EQ(bars.queryPosition(2, kEdgeLeft, Rect{0, 0, 1024, 768}), (Rect{100, 0, 1024, 768}));
    EXPECT_EQ(bars.queryPosition(2, kEdgeRight, Rect{0, 0, 1024, 768}), (Rect{0, 0, 1024, 768}));

    // The same place again changes nothing and tells no one.
    bars.setPosition(1, kEdgeLeft, Rect{0, 0, 100, 768});
    EXPECT_EQ(second.size(), 1u);

    // An empty rectangle reserves nothing: the space is free again.
    EXPECT_TRUE(bars.setPosition(1, kEdgeLeft, Rect{}).isEmpty());
    EXPECT_TRUE(bars.reserved(1).isEmpty());
    EXPECT_EQ(second.size(), 2u);
    EXPECT_EQ(bars.queryPosition(2, kEdgeLeft, Rect{0, 0, 1024, 768}), (Rect{0, 0, 1024, 768}));
}

TEST(AppBarServiceTest, EachEdgeHasOneAutoHideBar) {
    AppBarService bars;
    bars.add(1, {});
    bars.add(2, {});
    EXPECT_TRUE(bars.setAutoHideBar(1, kEdgeRight, true));
    EXPECT_FALSE(bars.setAutoHideBar(2, kEdgeRight, true));
    EXPECT_FALSE(bars.setAutoHideBar(2, kEdgeRight, false));
    EXPECT_EQ(bars.autoHideBar(kEdgeRight), 1u);
    EXPECT_EQ(bars.autoHideBar(kEdgeLeft), 0u);
    EXPECT_FALSE(bars.setAutoHideBar(3, kEdgeTop, true)) << "not registered";
    EXPECT_FALSE(bars.setAutoHideBar(1, kEdgeFloating, true));

    EXPECT_TRUE(bars.setAutoHideBar(1, kEdgeRight, false));
    EXPECT_TRUE(bars.setAutoHideBar(2, kEdgeRight, true));
    bars.remove(2);
    EXPECT_EQ(bars.autoHideBar(kEdgeRight), 0u);
}

TEST(AppBarServiceTest, DesktopReportsReachEveryBarEvenWhenOneLeaves) {
    AppBarService bars;
    Heard second;
    bars.add(1, [&](int, std::intptr_t) { bars.remove(1); });
    bars.add(2, recordInto(second));
    bars.reportFullScreenApp(true);
    bars.reportWindowArrange(false);
    EXPECT_FALSE(bars.contains(1));
    EXPECT_EQ(second, (Heard{{kFullScreenApp, 1}, {kWindowArrange, 0}}));
}

} // namespace
} // namespace orvane::app
