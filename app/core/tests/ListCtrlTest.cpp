#include "ListFixture.h"
#include "orvane/app/DMUI_CIconCache.h"
#include "orvane/app/FileLegendCtrlModel.h"
#include "orvane/app/HeapTrim.h"
#include "orvane/app/MessageLegendCtrlModel.h"
#include "orvane/app/PeopleLegendCtrlModel.h"
#include "vestrel/ReleasePool.h"

#include <gtest/gtest.h>

namespace orvane::app {
namespace {

using testing::makeFile;
using testing::makeMessage;
using testing::makePerson;

using PeopleListTest = testing::ListFixture<PeopleLegendCtrlModel>;
using FileListTest = testing::ListFixture<FileLegendCtrlModel>;
using MessageListTest = testing::ListFixture<MessageLegendCtrlModel>;

using Names = std::vector<std::u16string>;

TEST_F(PeopleListTest, RowsFollowTheSortAndEqualItemsKeepTheirOrder) {
    pane.sort = SortState{1, -1, -1, 1};
    show({makePerson(u"cy", u"1"), makePerson(u"Ann", u"2"), makePerson(u"bob", u"3"),
          makePerson(u"ann", u"4")});
    EXPECT_EQ(rowNames(), (Names{u"Ann", u"ann", u"bob", u"cy"}));

    pane.sort = SortState{1, 1, -1, 1};
    list.refill(false);
    EXPECT_EQ(rowNames(), (Names{u"cy", u"bob", u"Ann", u"ann"}));

    // Ties fall back to the secondary key alone.
    pane.sort = SortState{1, -1, 2, 1};
    list.refill(false);
    EXPECT_EQ(rowNames(), (Names{u"ann", u"Ann", u"bob", u"cy"}));
}

TEST_F(PeopleListTest, IconColumnPutsTheLatestAddedFirst) {
    pane.sort = SortState{0, 1, -1, 1};
    show({makePerson(u"a"), makePerson(u"b"), makePerson(u"c")});
    EXPECT_EQ(rowNames(), (Names{u"c", u"b", u"a"}));
}

TEST_F(PeopleListTest, RefillKeepsTheSelectedItems) {
    pane.sort = SortState{1, -1, -1, 1};
    show({makePerson(u"a"), makePerson(u"b"), makePerson(u"c")});
    list.setRowSelected(0, true);
    list.setRowSelected(2, true);
    pane.sort.sortDirection = 1;
    list.refill(true);
    EXPECT_EQ(rowNames(), (Names{u"c", u"b", u"a"}));
    EXPECT_EQ(selectedRows(), (std::vector<int>{0, 2}));
    list.refill(false);
    EXPECT_TRUE(selectedRows().empty());
}

TEST_F(PeopleListTest, NounsOfAnotherKindAddNoRow) {
    show({makePerson(u"a"), makeFile(u"f.txt"), makeMessage(u"m")});
    EXPECT_EQ(list.itemCount(), 1);
    EXPECT_EQ(list.addNoun(makeFile(u"g.txt").get()), -1);
    // A further part hands the -1 on; it must not become an empty row.
    list.appendItem(-1);
    EXPECT_EQ(list.rowCount(), 1);

    auto* group = new Group();
    group->setName(u"team");
    vestrel::Ref<BaseNoun> held = vestrel::Ref<BaseNoun>::adopt(group);
    EXPECT_EQ(list.addNoun(group), 1);
}

// Adds the nouns as a pane adds a further part of the legend.
void appendPart(LegendListCtrlModel& list, const std::vector<vestrel::Ref<BaseNoun>>& nouns) {
    const int first = list.itemCount();
    for (const auto& noun : nouns) {
        list.addNoun(noun.get());
    }
    list.appendItems(first);
}

TEST_F(PeopleListTest, RowsReportTheirColumnWidthsOnceWhenAsked) {
    using Widths = std::vector<unsigned>;
    show({makePerson(u"abc", u"a@b.c")});
    EXPECT_TRUE(pane.contentWidths.empty()) << "measured while rows come in";
    list.reportPendingWidths();
    EXPECT_EQ(pane.contentWidths, (std::vector<Widths>{{24, 3 * 6 + 12, 5 * 6 + 18}}));

    // A further part and a sort: only the part's rows report, once.
    appendPart(list, {makePerson(u"abcdef", u"x@y"), makePerson(u"b", u"b@c.de")});
    list.refill(true);
    list.reportPendingWidths();
    list.reportPendingWidths();
    ASSERT_EQ(pane.contentWidths.size(), 3u);
    EXPECT_EQ(pane.contentWidths[1], (Widths{24, 6 * 6 + 12, 3 * 6 + 18}));
    EXPECT_EQ(pane.contentWidths[2], (Widths{24, 1 * 6 + 12, 6 * 6 + 18}));

    // A removed row that was never measured still reports what it showed;
    // the rows left have all reported.
    appendPart(list, {makePerson(u"abcdefgh", u"c@d")});
    list.deselectAll();
    list.setRowSelected(list.findRow(3), true);
    list.removeSelected();
    ASSERT_EQ(pane.contentWidths.size(), 4u);
    EXPECT_EQ(pane.contentWidths[3], (Widths{24, 8 * 6 + 12, 3 * 6 + 18}));
    list.reportPendingWidths();
    EXPECT_EQ(pane.contentWidths.size(), 4u);

    // A cleared list's rows are not measured.
    appendPart(list, {makePerson(u"c")});
    list.clearList();
    list.reportPendingWidths();
    EXPECT_EQ(pane.contentWidths.size(), 4u);
}

std::vector<int> dataRows(const LegendListCtrlModel& list) {
    std::vector<int> rows;
    for (int row = 0; row < list.rowCount(); ++row) {
        rows.push_back(list.dataIndexOfRow(row));
    }
    return rows;
}

TEST_F(PeopleListTest, ClearingABigListOwesTheHeapItsFreePages) {
    HeapTrim::settle();
    const struct {
        int rows;
        bool owed;
    } cases[] = {{3, false}, {5000, true}};
    for (const auto& c : cases) {
        std::vector<vestrel::Ref<BaseNoun>> people;
        for (int i = 0; i < c.rows; ++i) {
            people.push_back(makePerson(u"p"));
        }
        show(people);
        list.clearList();
        EXPECT_EQ(HeapTrim::owed(), c.owed) << c.rows;
        HeapTrim::settle();
    }
}

TEST_F(PeopleListTest, AFurtherPartTakesTheOrderOfOneWholeSort) {
    // Items 0-3 come first, 4-7 in a further part; "bo" ties within the
    // first part, within the further part and across both.
    const struct {
        SortState sort;
        std::vector<int> rows;
    } cases[] = {
        {{1, -1, -1, 1}, {4, 0, 2, 5, 7, 6, 1, 3}},
        {{1, 1, -1, 1}, {3, 1, 6, 0, 2, 5, 7, 4}},
        {{0, 1, -1, 1}, {7, 6, 5, 4, 3, 2, 1, 0}},
    };
    for (const auto& c : cases) {
        list.clearList();
        pane.sort = c.sort;
        show({makePerson(u"bo"), makePerson(u"di"), makePerson(u"bo"), makePerson(u"ed")});
        list.reportPendingWidths();
        pane.contentWidths.clear();
        appendPart(list,
                   {makePerson(u"al"), makePerson(u"bo"), makePerson(u"cy"), makePerson(u"bo")});
        EXPECT_EQ(dataRows(list), c.rows) << c.sort.sortKey << " " << c.sort.sortDirection;
        // Each new row reports its widths once.
        list.reportPendingWidths();
        EXPECT_EQ(pane.contentWidths.size(), 4u);
        list.refill(false);
        EXPECT_EQ(dataRows(list), c.rows) << "one whole sort";
    }
}

TEST_F(PeopleListTest, RowsInViewStayPutWhileAPartComesIn) {
    pane.sort = SortState{1, -1, -1, 1};
    // Rows of 18 pixels in a client area of 300: rows top..top+16 in view.
    const struct {
        int top;
        int selected;
        // The row the pointer rests on, 5 pixels into it; -1: elsewhere.
        int pointed;
        const char16_t* topAfter;
        // The part changed the rows in view: they are repainted at once;
        // else only the scroll range takes the new rows in.
        bool viewChanged;
    } cases[] = {
        // At the head, nothing selected: the head shows what sorts first.
        {0, -1, -1, u"a0", true},
        // Scrolled: the top row stays the top row.
        {10, -1, -1, u"m10", false},
        // A selected row in view keeps its place on screen.
        {0, 5, -1, u"m01", true},
        {10, 12, -1, u"m10", false},
        // A selected row out of view leaves the top row steady.
        {10, 30, -1, u"m10", false},
        // The row under the pointer stays under it, before the selection.
        {0, -1, 3, u"m01", true},
        {0, 12, 3, u"m01", true},
        {10, 5, 14, u"m10", false},
    };
    for (const auto& c : cases) {
        list.clearList();
        view.pointerAt.reset();
        std::vector<vestrel::Ref<BaseNoun>> first;
        for (int i = 0; i < 40; ++i) {
            const std::u16string number{static_cast<char16_t>(u'0' + i / 10),
                                        static_cast<char16_t>(u'0' + i % 10)};
            first.push_back(makePerson(u"m" + number));
        }
        show(first);
        if (c.selected >= 0) {
            list.selectRowAlone(c.selected);
        }
        list.setTopRow(c.top);
        const std::u16string selectedName =
            c.selected >= 0 ? list.itemOfRow(c.selected)->noun()->getName() : u"";
        const int selectedTop = c.selected >= 0 ? list.rowRect(c.selected).top : 0;
        std::u16string pointedName;
        if (c.pointed >= 0) {
            view.pointerAt = Point{100, list.rowRect(c.pointed).top + 5};
            pointedName = list.itemOfRow(c.pointed)->noun()->getName();
        }
        const int repaints = view.repaints;
        const int rangeUpdates = view.rangeUpdates;

        appendPart(list,
                   {makePerson(u"z0"), makePerson(u"a0"), makePerson(u"m02x"), makePerson(u"a1")});
        EXPECT_EQ(view.repaints - repaints, c.viewChanged ? 1 : 0)
            << c.top << ": the new rows are not shown before a click, or rows not in view are";
        EXPECT_EQ(view.rangeUpdates - rangeUpdates, c.viewChanged ? 0 : 1)
            << c.top << ": the scroll range does not take the new rows in";
        EXPECT_EQ(list.itemOfRow(list.topRow())->noun()->getName(), c.topAfter) << c.top;
        if (c.pointed >= 0) {
            bool outside = true;
            const int under = list.rowAt(*view.pointerAt, outside);
            EXPECT_EQ(list.itemOfRow(under)->noun()->getName(), pointedName) << c.pointed;
        }
        if (c.selected < 0) {
            EXPECT_EQ(list.selectedCount(), 0);
            continue;
        }
        const std::vector<int> selected = selectedRows();
        ASSERT_EQ(selected.size(), 1u);
        EXPECT_EQ(list.itemOfRow(selected[0])->noun()->getName(), selectedName);
        if (c.pointed < 0 && c.selected < c.top + 16 && c.selected >= c.top) {
            EXPECT_EQ(list.rowRect(selected[0]).top, selectedTop) << c.selected;
        }
        // The keyboard goes on from the selected row.
        list.stepSelection(1);
        EXPECT_EQ(selectedRows(), (std::vector<int>{selected[0] + 1}));
    }
}

TEST_F(PeopleListTest, RemoveSelectedRemovesExactlyThoseItems) {
    // Data order a..e, rows sorted Z to A.
    pane.sort = SortState{1, 1, -1, 1};
    show(
        {makePerson(u"a"), makePerson(u"b"), makePerson(u"c"), makePerson(u"d"), makePerson(u"e")});
    ASSERT_EQ(rowNames(), (Names{u"e", u"d", u"c", u"b", u"a"}));
    list.setRowSelected(1, true);
    list.setRowSelected(3, true);
    list.removeSelected();
    EXPECT_EQ(rowNames(), (Names{u"e", u"c", u"a"}));
    EXPECT_EQ(list.itemCount(), 3);
    EXPECT_EQ(selectedRows(), std::vector<int>{1});

    // The position is past the end: the last row is selected.
    list.deselectAll();
    list.setRowSelected(1, true);
    list.setRowSelected(2, true);
    list.removeSelected();
    EXPECT_EQ(rowNames(), Names{u"e"});
    EXPECT_EQ(selectedRows(), std::vector<int>{0});

    view.previewShown = true;
    list.removeSelected();
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_FALSE(view.previewShown);
}

TEST_F(PeopleListTest, CopyFromTakesItemsAndSelection) {
    show({makePerson(u"a"), makePerson(u"b"), makePerson(u"c")});
    list.setRowSelected(1, true);
    PeopleLegendCtrlModel twin;
    twin.setPane(&pane);
    twin.setMeasurer(&measurer);
    twin.copyFrom(list);
    EXPECT_EQ(twin.itemCount(), 3);
    EXPECT_TRUE(twin.isRowSelected(twin.findRow(list.dataIndexOfRow(1))));
    EXPECT_EQ(twin.selectedCount(), 1);
    EXPECT_EQ(twin.itemAt(0)->noun(), list.itemAt(0)->noun());
}

TEST_F(PeopleListTest, SelectedNounsComeInRowOrderWithAReference) {
    pane.sort = SortState{1, 1, -1, 1};
    auto a = makePerson(u"a");
    auto b = makePerson(u"b");
    show({a, b});
    list.selectAll();
    NounVector nouns;
    list.getSelectedNouns(nouns);
    ASSERT_EQ(nouns.size(), 2u);
    // The list holds its nouns packed: it hands out equal nouns, made
    // again for the caller alone; the rows stay packed.
    EXPECT_EQ(nouns[0]->getURL(), b->getURL());
    EXPECT_EQ(nouns[1]->getName(), u"a");
    EXPECT_TRUE(nouns[1]->isClass(Person::kClassName));
    BaseNoun* handed = nouns[1];
    const int held = handed->referenceCount();
    BaseNoun::releaseAll(nouns);
    EXPECT_EQ(handed->referenceCount(), held - 1);
    EXPECT_NE(list.itemOfRow(1)->noun(), handed);
    EXPECT_EQ(a->referenceCount(), 1);
}

TEST_F(PeopleListTest, TypeAheadLooksAtTheFirstCharacterAndWrapsAround) {
    pane.sort = SortState{1, -1, -1, 1};
    // Rows 0..6: ada, bea, bob, cid, dan, dora, eve.
    show({makePerson(u"ada"), makePerson(u"Bea"), makePerson(u"bob"), makePerson(u"cid"),
          makePerson(u"dan"), makePerson(u"dora"), makePerson(u"eve")});
    list.typeAhead(u'B');
    EXPECT_EQ(selectedRows(), std::vector<int>{1});
    list.typeAhead(u'b');
    EXPECT_EQ(selectedRows(), std::vector<int>{2});
    list.typeAhead(u'b');
    EXPECT_EQ(selectedRows(), std::vector<int>{1});

    // With the first selected row at 5, rows 6.. and then 0..5 are searched.
    list.selectRowAlone(5);
    list.typeAhead(u'd');
    EXPECT_EQ(selectedRows(), std::vector<int>{4});
    list.selectRowAlone(5);
    list.typeAhead(u'a');
    EXPECT_EQ(selectedRows(), std::vector<int>{0});

    // No key begins with c+: the smallest key after it.
    list.selectRowAlone(0);
    list.typeAhead(u'c');
    EXPECT_EQ(selectedRows(), std::vector<int>{3});
    list.typeAhead(u'f');
    EXPECT_EQ(selectedRows(), std::vector<int>{3});
}

TEST_F(PeopleListTest, TypeAheadPicksTheSmallestKeyAfterTheLetter) {
    pane.sort = SortState{1, -1, -1, 1};
    show({makePerson(u"kay"), makePerson(u"mia")});
    list.typeAhead(u'j');
    EXPECT_EQ(list.itemOfRow(selectedRows().at(0))->noun()->getName(), u"kay");
    // No key begins with z and none lies between z and "zzzzzzzz".
    list.typeAhead(u'z');
    EXPECT_EQ(list.itemOfRow(selectedRows().at(0))->noun()->getName(), u"kay");
}

TEST_F(MessageListTest, TypeAheadSkipsReplyMarks) {
    pane.sort = SortState{1, -1, -1, 1};
    show({makeMessage(u"Alpha"), makeMessage(u"Re: rates"), makeMessage(u"Zulu")});
    list.typeAhead(u'r');
    EXPECT_EQ(list.itemOfRow(selectedRows().at(0))->noun()->getName(), u"Re: rates");
}

TEST_F(PeopleListTest, OnlyEverySecondWheelMessageScrolls) {
    view.client = Rect{0, 0, 400, 36}; // two rows of 18
    std::vector<vestrel::Ref<BaseNoun>> people;
    for (char16_t c = u'a'; c <= u'j'; ++c) {
        people.push_back(makePerson(std::u16string(1, c)));
    }
    show(people);
    // Bring the shared counter to an even count first.
    list.setTopRow(5);
    const int before = list.topRow();
    list.wheel(-120);
    list.wheel(-120);
    const int afterTwo = list.topRow();
    EXPECT_EQ(std::abs(afterTwo - before), 1);
    list.wheel(-240);
    list.wheel(-240);
    EXPECT_EQ(std::abs(list.topRow() - afterTwo), 2);
    list.wheel(120 * 40);
    list.wheel(120 * 40);
    EXPECT_EQ(list.topRow(), 0);
    list.setTopRow(100);
    EXPECT_EQ(list.topRow(), 8);
}

TEST_F(MessageListTest, RowHeights) {
    const struct {
        int linesPerItem;
        bool expanded;
        int textHeight;
        int height;
    } cases[] = {
        {4, false, 500, 60}, {1, false, 0, 18},    {4, true, 10, 60},
        {4, true, 100, 118}, {4, true, 1000, 255}, {1, true, 14, 32},
    };
    for (const auto& c : cases) {
        list.linesPerItem = c.linesPerItem;
        EXPECT_EQ(list.computeItemHeight(c.expanded, c.textHeight), c.height);
    }
}

TEST_F(FileListTest, ClickBelowTheLastRowDeselectsAndStartsNoDrag) {
    show({makeFile(u"a.txt"), makeFile(u"b.txt")});
    list.selectAll();
    EXPECT_FALSE(list.press(Point{100, 200}, ClickMode::plain));
    EXPECT_EQ(list.selectedCount(), 0);
    EXPECT_FALSE(list.dragMove(Point{150, 200}));
}

TEST_F(FileListTest, PressOnASelectionThenReleaseKeepsOneRow) {
    show({makeFile(u"a.txt"), makeFile(u"b.txt"), makeFile(u"c.txt")});
    list.selectAll();
    ASSERT_TRUE(list.press(inRow(1), ClickMode::plain));
    EXPECT_EQ(list.selectedCount(), 3);
    EXPECT_FALSE(list.dragMove(Point{inRow(1).x + 9, inRow(1).y + 30}));
    list.release(inRow(1), ClickMode::plain);
    EXPECT_EQ(selectedRows(), std::vector<int>{1});
}

TEST_F(FileListTest, PressAndMoveSidewaysDragsTheWholeSelection) {
    show({makeFile(u"a.txt"), makeFile(u"b.txt"), makeFile(u"c.txt")});
    list.selectAll();
    ASSERT_TRUE(list.press(inRow(1), ClickMode::plain));
    EXPECT_TRUE(list.dragMove(Point{inRow(1).x - 10, inRow(1).y}));
    EXPECT_FALSE(list.dragMove(Point{inRow(1).x - 30, inRow(1).y}));
    list.release(Point{0, 0}, ClickMode::plain);
    EXPECT_EQ(list.selectedCount(), 3);
}

TEST_F(FileListTest, PressOnAnUnselectedRowSelectsItAtOnce) {
    show({makeFile(u"a.txt"), makeFile(u"b.txt"), makeFile(u"c.txt")});
    list.setRowSelected(0, true);
    EXPECT_TRUE(list.press(inRow(2), ClickMode::plain));
    EXPECT_EQ(selectedRows(), std::vector<int>{2});
    EXPECT_TRUE(list.press(inRow(0), ClickMode::toggle));
    EXPECT_EQ(selectedRows(), (std::vector<int>{0, 2}));
    list.release(inRow(0), ClickMode::toggle);
    list.press(inRow(1), ClickMode::extend);
    EXPECT_EQ(selectedRows(), (std::vector<int>{0, 1}));
}

TEST_F(FileListTest, ComparatorsAndDefaultDirections) {
    auto small = makeFile(u"b.TXT", 1024, {2020, 1, 1, 0, 0, 0}, u"Sent;Reply");
    auto huge = makeFile(u"A.doc", 3LL * 1024 * 1024 * 1024, {2021, 1, 1, 0, 0, 0}, u"Sender");
    auto twin = makeFile(u"a.doc", 1024, {2020, 1, 1, 0, 0, 0}, u"Sent;Reply");
    show({small, huge, twin});
    const struct {
        int key;
        int direction;
        Names rows;
    } cases[] = {
        {1, -1, {u"A.doc", u"a.doc", u"b.TXT"}}, // names A to Z, equal names stay in order
        {2, 1, {u"A.doc", u"b.TXT", u"a.doc"}},  // newest first
        {3, -1, {u"A.doc", u"b.TXT", u"a.doc"}}, // 3 GB is negative as a signed size
        {4, -1, {u"A.doc", u"b.TXT", u"a.doc"}}, // "sender" < "sentreply"
        {0, -1, {u"A.doc", u"a.doc", u"b.TXT"}}, // extensions A to Z
    };
    for (const auto& c : cases) {
        pane.sort = SortState{c.key, c.direction, -1, 1};
        list.refill(false);
        EXPECT_EQ(rowNames(), c.rows) << c.key;
    }
    EXPECT_EQ(list.compareItems(1, 1, 2), 0);
    EXPECT_EQ(list.compareItems(4, 0, 2), 0);
}

TEST_F(MessageListTest, ComparatorsAndDefaultDirections) {
    show({makeMessage(u"Budget", u"zed", {2020, 1, 1, 0, 0, 0}),
          makeMessage(u"Re: Budget", u"Amy", {2022, 1, 1, 0, 0, 0}),
          makeMessage(u"Apples", u"bo", {2021, 1, 1, 0, 0, 0}),
          makeMessage(u"Fw: budget", u"cat", {2020, 6, 1, 0, 0, 0})});
    const struct {
        int key;
        int direction;
        Names rows;
    } cases[] = {
        {1, -1, {u"Apples", u"Budget", u"Re: Budget", u"Fw: budget"}},
        {2, -1, {u"Re: Budget", u"Apples", u"Fw: budget", u"Budget"}},
        {3, 1, {u"Re: Budget", u"Apples", u"Fw: budget", u"Budget"}},
        {0, 1, {u"Fw: budget", u"Apples", u"Re: Budget", u"Budget"}},
    };
    for (const auto& c : cases) {
        pane.sort = SortState{c.key, c.direction, -1, 1};
        list.refill(false);
        EXPECT_EQ(rowNames(), c.rows) << c.key;
    }
}

TEST_F(PeopleListTest, ComparatorsAndDefaultDirections) {
    show({makePerson(u"Bo", u"z@x"), makePerson(u"al", u"y@x"), makePerson(u"bo", u"a@x")});
    pane.sort = SortState{2, -1, -1, 1};
    list.refill(false);
    EXPECT_EQ(rowNames(), (Names{u"bo", u"al", u"Bo"}));
    EXPECT_EQ(list.compareItems(1, 0, 2), 0);
    // Same names compare by the secondary key only.
    pane.sort = SortState{1, -1, 2, -1};
    list.refill(false);
    EXPECT_EQ(rowNames(), (Names{u"al", u"bo", u"Bo"}));
}

} // namespace
} // namespace orvane::app
