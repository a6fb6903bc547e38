#include "ListFixture.h"
#include "orvane/app/DMUI_CError.h"
#include "orvane/app/DMUI_CIconCache.h"
#include "orvane/app/DMUI_CMessageData.h"
#include "orvane/app/FileLegendCtrlModel.h"
#include "orvane/app/LegendStrings.h"
#include "orvane/app/MessageLegendCtrlModel.h"
#include "orvane/app/PeopleLegendCtrlModel.h"
#include "vestrel/LocalizedError.h"
#include "vestrel/ReleasePool.h"

#include <gtest/gtest.h>

namespace orvane::app {
namespace {

using testing::makeFile;
using testing::makeMessage;
using testing::makePerson;
using Kind = PaintStep::Kind;

template <class List> class DrawingFixture : public testing::ListFixture<List> {
protected:
    static std::vector<const PaintStep*> steps(const RowPaint& paint, Kind kind) {
        std::vector<const PaintStep*> found;
        for (const PaintStep& step : paint) {
            if (step.kind == kind) {
                found.push_back(&step);
            }
        }
        return found;
    }
};

using FileDrawingTest = DrawingFixture<FileLegendCtrlModel>;
using MessageDrawingTest = DrawingFixture<MessageLegendCtrlModel>;
using PeopleDrawingTest = DrawingFixture<PeopleLegendCtrlModel>;

TEST_F(FileDrawingTest, OnlyTheNameIsHighlightedInASelectedRow) {
    show({makeFile(u"notes.txt", 2048, {2020, 1, 2, 3, 4, 5}, u"Attached")});
    list.setRowSelected(0, true);
    const RowPaint paint = list.paintRow(0);
    const auto texts = steps(paint, Kind::text);
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0]->text, u"notes.txt");
    EXPECT_EQ(texts[0]->colour, PaintColour::highlightText);
    EXPECT_EQ(texts[0]->rect, (Rect{1 + 17 + 4, 4, 200 - 4, 4 + 14}));
    for (std::size_t i = 1; i < texts.size(); ++i) {
        EXPECT_EQ(texts[i]->colour, PaintColour::windowText);
    }
    EXPECT_EQ(texts[2]->text, u"2 KB");
    EXPECT_EQ(texts[2]->rect.left, 300);
    EXPECT_EQ(texts[3]->rect.right, 400 - 1 - 4);
    // The highlight covers the name's width plus 2 on both sides.
    const auto fills = steps(paint, Kind::fill);
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[1]->colour, PaintColour::highlight);
    EXPECT_EQ(fills[1]->rect.width(), 9 * 6 + 2 + 4);
    EXPECT_EQ(list.itemAt(0)->nameWidth, 9 * 6 + 2);
    EXPECT_TRUE(steps(paint, Kind::icon).at(0)->blend);
}

TEST_F(FileDrawingTest, DoubleClickOpensOnlyOnTheIconAndName) {
    show({makeFile(u"notes.txt")});
    const Rect row = list.rowRect(0);
    // Never drawn selected: nameWidth 0, so only the icon area plus 8 opens.
    const struct {
        Point p;
        int opens;
    } beforeDrawing[] = {
        {{row.left + 10, row.top + 8}, 1},
        {{row.left + 16 + 8 - 1, row.top + 8}, 1},
        {{row.left + 16 + 8 + 1, row.top + 8}, 0},
        {{row.left + 10, row.top + 2}, 0},
    };
    for (const auto& c : beforeDrawing) {
        pane.opens = 0;
        list.doubleClick(c.p);
        EXPECT_EQ(pane.opens, c.opens) << c.p.x << "," << c.p.y;
    }
    list.setRowSelected(0, true);
    list.paintRow(0);
    pane.opens = 0;
    list.doubleClick(Point{row.left + 16 + 40, row.top + 8});
    EXPECT_EQ(pane.opens, 1);
    // The date and size columns open nothing.
    list.doubleClick(Point{250, row.top + 8});
    list.doubleClick(Point{320, row.top + 8});
    EXPECT_EQ(pane.opens, 1);
}

TEST_F(FileDrawingTest, FailedOpenReportsTheFileWithItsCause) {
    show({makeFile(u"gone.txt")});
    pane.openResult = [] { return new DMUI_CError(kErrorOpeningNoun); };
    list.doubleClick(Point{5, 8});
    ASSERT_EQ(reporter.errors.size(), 1u);
    vestrel::BaseError* shown = reporter.errors[0].get();
    EXPECT_EQ(shown->getId(), u"Error_57722");
    EXPECT_EQ(shown->getPreviousError()->getId(), u"Error_32845");
    EXPECT_EQ(shown->getParameters().findConst(u"file").getString(), u"gone.txt");
}

// Only a file that is not there is "not found"; a file whose program is
// missing or failed could not be opened, and its cause says why.
TEST_F(FileDrawingTest, FailedOpenIsNamedByItsInnermostCause) {
    show({makeFile(u"notes.md")});
    const struct {
        std::u16string package;
        std::u16string innermostId;
        std::u16string shownId;
        std::u16string headline;
    } cases[] = {
        {u"com.vestrel.orvane.desktop", u"errDesktopProgramMissing", u"Error_32868",
         u"Orvane could not open \"notes.md\"."},
        {u"com.vestrel.orvane.desktop", u"errOpenedFileMissing", u"Error_57722",
         u"Orvane could not find the specified file."},
        {u"com.vestrel.orvane.fileagent.windows", u"errOpenFileFailed", u"Error_57722",
         u"Orvane could not find the specified file."},
    };
    for (const auto& c : cases) {
        pane.openResult = [&] {
            auto* inner = new vestrel::LocalizedError(c.package, c.innermostId);
            return new DMUI_CError(kErrorOpeningNoun, inner);
        };
        reporter.errors.clear();
        list.doubleClick(Point{5, 8});
        ASSERT_EQ(reporter.errors.size(), 1u);
        EXPECT_EQ(reporter.errors[0]->getId(), c.shownId);
        std::u16string solution;
        EXPECT_EQ(reporter.errors[0]->getMessage(solution), c.headline);
    }
}

TEST_F(MessageDrawingTest, OpenErrorsAreNamedByTheirInnermostCause) {
    show({makeMessage(u"hello")});
    const struct {
        std::u16string innermostId;
        std::u16string shownId;
    } cases[] = {{u"errCannotOpenMessage", u"Error_57729"}, {u"errOther", u"Error_57723"}};
    for (const auto& c : cases) {
        pane.openResult = [&] {
            auto* inner = new vestrel::LocalizedError(u"com.vestrel.test", c.innermostId);
            return new DMUI_CError(kErrorOpeningNoun, inner);
        };
        reporter.errors.clear();
        list.doubleClick(Point{5, 8});
        ASSERT_EQ(reporter.errors.size(), 1u);
        EXPECT_EQ(reporter.errors[0]->getId(), c.shownId);
        EXPECT_EQ(reporter.errors[0]->getPreviousError()->getId(), u"Error_32845");
    }
}

TEST_F(PeopleDrawingTest, AddressIsDrawnToTheSecondEdgeAndDoubleClickOnItOpensNothing) {
    show({makePerson(u"Ann", u"ann@example.org")});
    list.setRowSelected(0, true);
    const auto texts = steps(list.paintRow(0), Kind::text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1]->rect.left, 200);
    EXPECT_EQ(texts[1]->rect.right, 300);
    list.doubleClick(Point{250, 8});
    EXPECT_EQ(pane.opens, 0);
    pane.openResult = [] { return new DMUI_CError(kErrorOpeningNoun); };
    list.doubleClick(Point{20, 8});
    ASSERT_EQ(reporter.errors.size(), 1u);
    EXPECT_EQ(reporter.errors[0]->getId(), u"Error_57724");
}

// A digest of five lines at 60 characters a line (the preview is 360 - 48
// pixels wide at 6 pixels a character).
std::u16string longDigest() {
    return u"one\ntwo\nthree\nfour\nfive";
}

TEST_F(MessageDrawingTest, CollapsedRowsShowThreeLinesAndTheIndicatorWhenCut) {
    show({makeMessage(u"short", u"a", {}, u"fits", 10),
          makeMessage(u"long", u"b", {}, longDigest(), 100),
          makeMessage(u"big", u"c", {}, u"fits too", 300)});
    for (int row = 0; row < 3; ++row) {
        list.paintRow(row);
        EXPECT_EQ(list.rowHeight(row), 60);
    }
    auto* fits = static_cast<DMUI_CMessageData*>(list.itemAt(0));
    auto* cut = static_cast<DMUI_CMessageData*>(list.itemAt(1));
    auto* big = static_cast<DMUI_CMessageData*>(list.itemAt(2));
    EXPECT_FALSE(fits->truncated);
    EXPECT_TRUE(cut->truncated);
    EXPECT_EQ(cut->getDisplayText(), u"one\r\ntwo\r\nthree...");
    // 300 characters are more than the digest: more text exists, and the
    // row says so where the digest ends.
    EXPECT_TRUE(big->truncated);
    EXPECT_EQ(big->getDisplayText(), u"fits too...");

    const auto indicators = [&](int row) {
        int count = 0;
        for (const PaintStep* step : steps(list.paintRow(row), Kind::icon)) {
            count += step->image != MessageLegendCtrlModel::kMessageImage ? 1 : 0;
        }
        return count;
    };
    EXPECT_EQ(indicators(list.findRow(0)), 0);
    EXPECT_EQ(indicators(list.findRow(1)), 1);
}

TEST_F(MessageDrawingTest, IndicatorExpandsAndCollapsesWithoutTheServerBelow254) {
    show({makeMessage(u"long", u"b", {}, longDigest(), 100)});
    list.paintRow(0);
    const Point indicator{30 + 4, 5 + 14 + 4};
    list.buttonUp(indicator);
    auto* item = static_cast<DMUI_CMessageData*>(list.itemAt(0));
    EXPECT_TRUE(item->expanded);
    EXPECT_TRUE(item->fullTextLoaded);
    EXPECT_EQ(frame.server->fullNounCalls, 0);
    EXPECT_EQ(list.rowHeight(0),
              14 + 6 * 14 + 4); // five lines and the empty one after the last break
    EXPECT_EQ(item->getDisplayText(), item->getBodyText());
    list.buttonUp(indicator);
    EXPECT_FALSE(item->expanded);
    EXPECT_EQ(list.rowHeight(0), 60);
}

TEST_F(MessageDrawingTest, ClicksBesideTheIndicatorOrOnAFittingRowDoNothing) {
    show({makeMessage(u"short", u"a", {}, u"fits", 10)});
    list.paintRow(0);
    list.buttonUp(Point{30 + 4, 5 + 14 + 4});
    EXPECT_FALSE(list.itemAt(0)->expanded);
    show({makeMessage(u"long", u"b", {}, longDigest(), 100)});
    const int row = list.findRow(1);
    list.paintRow(row);
    const int top = list.rowRect(row).top;
    for (Point p : {Point{29, top + 23}, Point{30 + 16, top + 23}, Point{34, top + 18}}) {
        list.buttonUp(p);
        EXPECT_FALSE(list.itemAt(1)->expanded) << p.x << "," << p.y;
    }
}

TEST_F(MessageDrawingTest, ExpandingALongMessageFetchesItsTextOnce) {
    show({makeMessage(u"big", u"b", {}, u"digest", 300)});
    list.paintRow(0);
    const Point indicator{34, 23};
    frame.server->fullBody = u"full\r\n\r\nbody\nof\nfive\nlines";
    // A click that arrives while the server is still answering.
    frame.server->duringFetch = [&] { list.buttonUp(indicator); };
    list.buttonUp(indicator);
    frame.server->duringFetch = nullptr;
    auto* item = static_cast<DMUI_CMessageData*>(list.itemAt(0));
    EXPECT_EQ(frame.server->fullNounCalls, 1);
    EXPECT_TRUE(item->expanded);
    EXPECT_EQ(item->getBodyText(), u"full\r\nbody\r\nof\r\nfive\r\nlines\r\n");
    EXPECT_EQ(item->size(), 26); // the fetched text before cleaning
    list.buttonUp(indicator);
    list.buttonUp(indicator);
    EXPECT_EQ(frame.server->fullNounCalls, 1);
    EXPECT_TRUE(item->expanded);
}

TEST_F(MessageDrawingTest, FailedFetchLeavesTheRowCollapsed) {
    show({makeMessage(u"big", u"b", {}, u"digest", 300)});
    list.paintRow(0);
    frame.server->failFetch = true;
    list.buttonUp(Point{34, 23});
    auto* item = static_cast<DMUI_CMessageData*>(list.itemAt(0));
    EXPECT_FALSE(item->expanded);
    EXPECT_FALSE(item->fullTextLoaded);
    ASSERT_EQ(reporter.errors.size(), 1u);
    EXPECT_EQ(reporter.errors[0]->getId(), u"Error_32846");

    frame.connected = false;
    frame.server->failFetch = false;
    list.buttonUp(Point{34, 23});
    EXPECT_FALSE(item->expanded);
    EXPECT_EQ(reporter.errors.size(), 2u);
}

TEST_F(MessageDrawingTest, OnlyASingleSelectedRowShowsTheSelectablePreview) {
    show({makeMessage(u"a", u"x", {}, u"first", 10), makeMessage(u"b", u"y", {}, u"second", 10)});
    list.setRowSelected(0, true);
    RowPaint paint = list.paintRow(0);
    EXPECT_TRUE(view.previewShown);
    EXPECT_TRUE(steps(paint, Kind::wrappedText).empty());
    view.previewShown = false;
    list.setRowSelected(1, true);
    paint = list.paintRow(1);
    EXPECT_FALSE(view.previewShown);
    EXPECT_EQ(steps(paint, Kind::wrappedText).size(), 1u);
    list.clearList();
    view.previewShown = true;
    list.clearList();
    EXPECT_FALSE(view.previewShown);
}

TEST_F(FileDrawingTest, DragImageShowsTheFirstLinesOfTheSelectedRows) {
    show({makeFile(u"a.txt"), makeFile(u"b.txt"), makeFile(u"c.txt")});
    list.setRowSelected(0, true);
    list.setRowSelected(2, true);
    const DragImage image = list.createDragImage(Point{50, 10});
    EXPECT_EQ(image.bounds, (Rect{0, 0, 400, 36 + 16}));
    EXPECT_EQ(image.hotSpot, (Point{49, 6}));
    EXPECT_EQ(image.widest, 16 + 5 * 6 + 2 + 4);
    EXPECT_EQ(steps(image.paint, Kind::text).size(), 2u);
}

} // namespace
} // namespace orvane::app
