#include "orvane/app/PaneHeaderModel.h"

#include <gtest/gtest.h>

namespace orvane::app {
namespace {

class RecordingOwner : public HeaderOwner {
public:
    SortState sortState() const override { return sort; }
    unsigned contentWidth(int) const override { return 0; }
    void notifyHeaderChange(const std::vector<int>& widths) override { changes.push_back(widths); }

    SortState sort{3, 1, -1, 1};
    std::vector<std::vector<int>> changes;
};

// The message pane's columns in a header of the given width.
class PaneHeaderTest : public ::testing::Test {
protected:
    explicit PaneHeaderTest(int width = 400) {
        header.addColumn(u" ", -24);
        header.addColumn(u"Subject", 50);
        header.addColumn(u"From", 20);
        header.addColumn(u"Date", 30);
        header.setWidth(width);
    }
    std::vector<int> pixels() const {
        std::vector<int> result;
        for (int i = 0; i < header.columnCount(); ++i) {
            result.push_back(header.itemWidth(i));
        }
        return result;
    }
    // A divider dragged: item i now has the width, the change runs queued.
    void drag(int i, int width) {
        header.endTrack();
        header.setItemWidth(i, width);
        header.runPosted();
    }

    RecordingOwner owner;
    PaneHeaderModel header{&owner};
};

using Widths = std::vector<int>;

TEST(MulDivTest, RoundsToNearestAndRefusesAZeroDivisor) {
    const struct {
        int a, b, c, result;
    } cases[] = {
        {63, 100, 400, 16}, {113, 100, 400, 28}, {50, 100, 400, 13}, {-50, 100, 400, -13},
        {1, 1, 0, -1},      {84, 20, 72, 23},    {7, 1, -2, -4},     {2147483647, 2, 2, 2147483647},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mulDiv(c.a, c.b, c.c), c.result) << c.a << "*" << c.b << "/" << c.c;
    }
}

TEST_F(PaneHeaderTest, FourHundredPixelsGiveTheBuiltInShares) {
    EXPECT_EQ(pixels(), (Widths{24, 188, 75, 113}));
    EXPECT_EQ(header.columnEdge(1), 212);
    EXPECT_EQ(header.columnEdge(9), 400);
    header.setWidth(200);
    EXPECT_EQ(pixels(), (Widths{24, 88, 35, 53}));
}

TEST_F(PaneHeaderTest, LastColumnNarrowerRaisesTheOthersAndTheFirstFreeColumnTakesTheRest) {
    drag(3, 63);
    EXPECT_EQ(header.widths(), (Widths{-24, 58, 23, 16}));
    EXPECT_EQ(pixels(), (Widths{24, 230, 86, 60}));
    ASSERT_EQ(owner.changes.size(), 1u);
    EXPECT_EQ(owner.changes[0], header.widths());
}

TEST_F(PaneHeaderTest, MiddleColumnIsClampedSoEachLaterColumnKeepsFourPercent) {
    drag(1, 390);
    EXPECT_EQ(header.widths(), (Widths{-24, 92, 4, 4}));
    EXPECT_EQ(pixels(), (Widths{24, 345, 15, 16}));
}

TEST_F(PaneHeaderTest, LaterColumnsShareWhatIsLeftInTheirOldProportions) {
    drag(1, 94);
    // 94 of 376 free pixels is 25 per cent; From and Date share 75 as 20:30.
    EXPECT_EQ(header.widths(), (Widths{-24, 25, 30, 45}));
}

TEST_F(PaneHeaderTest, TheFixedColumnSnapsBackAndTheTwinIsNotTold) {
    drag(0, 80);
    EXPECT_EQ(pixels(), (Widths{24, 188, 75, 113}));
    EXPECT_TRUE(owner.changes.empty());
    drag(2, 75);
    EXPECT_TRUE(owner.changes.empty());
}

TEST_F(PaneHeaderTest, FitColumnActsLikeADrag) {
    header.fitColumn(0, 50);
    header.runPosted();
    EXPECT_TRUE(owner.changes.empty());
    header.fitColumn(2, 94);
    header.runPosted();
    EXPECT_EQ(header.widths(), (Widths{-24, 50, 25, 25}));
    EXPECT_EQ(owner.changes.size(), 1u);
}

TEST_F(PaneHeaderTest, SetWidthsTakesTheTwinsEntries) {
    header.setWidths(Widths{-24, 30, 30, 40});
    EXPECT_EQ(pixels(), (Widths{24, 112, 112, 152}));
    EXPECT_TRUE(owner.changes.empty());
}

TEST_F(PaneHeaderTest, AZeroEntryGivesAColumnOfNoWidth) {
    header.setWidths(Widths{-24, 0, 50, 50});
    EXPECT_EQ(pixels(), (Widths{24, 0, 188, 188}));
}

TEST_F(PaneHeaderTest, NoWidthAtAllDoesNotDivideByZero) {
    header.setWidth(0);
    drag(3, 10);
    for (int entry : header.widths()) {
        EXPECT_LE(entry, 100);
    }
}

TEST_F(PaneHeaderTest, SortArrowPointsDownForAscendingDates) {
    const Rect item{300, 0, 400, 16};
    SortArrow arrow;
    // Direction +1: a down-pointing arrow right of the title.
    Rect title = header.titleRect(3, item, &arrow);
    EXPECT_EQ(title, (Rect{306, 0, 380, 16}));
    EXPECT_EQ(arrow.light, (std::vector<Point>{{386, 10}, {390, 4}}));
    EXPECT_EQ(arrow.dark, (std::vector<Point>{{386, 10}, {383, 4}, {390, 4}}));
    owner.sort.sortDirection = -1;
    header.titleRect(3, item, &arrow);
    EXPECT_EQ(arrow.light, (std::vector<Point>{{386, 4}, {390, 10}, {383, 10}}));
    EXPECT_EQ(arrow.dark, (std::vector<Point>{{383, 10}, {386, 4}}));
    // Other columns draw no arrow.
    SortArrow none;
    EXPECT_EQ(header.titleRect(1, Rect{24, 0, 212, 16}, &none), (Rect{30, 0, 206, 16}));
    EXPECT_TRUE(none.light.empty());
}

} // namespace
} // namespace orvane::app
