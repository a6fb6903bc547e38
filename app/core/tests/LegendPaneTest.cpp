#include "LegendTestSupport.h"
#include "orvane/app/DMUI_CError.h"
#include "orvane/app/DMUI_CMessageData.h"
#include "orvane/app/FileChildWndModel.h"
#include "orvane/app/LegendItems.h"
#include "orvane/app/LegendStrings.h"
#include "orvane/app/MessageChildWndModel.h"
#include "orvane/app/PaneView.h"
#include "orvane/app/PeopleChildWndModel.h"
#include "orvane/platform/registry/RegistryKey.h"
#include "vestrel/ReleasePool.h"
#include "vestrel/testing/TempFolder.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace orvane::app {
namespace {

namespace reg = platform::registry;
using testing::makeFile;
using testing::makeMessage;
using testing::makePerson;
using Widths = std::vector<int>;

class RecordingPaneView : public PaneView {
public:
    void relayout() override { ++relayouts; }
    void invalidateHeader() override { ++headerPaints; }
    void beep() override { ++beeps; }
    int relayouts = 0;
    int headerPaints = 0;
    int beeps = 0;
};

// Panes on a fake frame, with their column widths in a registry of their own.
class LegendPaneTest : public ::testing::Test {
protected:
    LegendPaneTest() {
        locations.userFolder = folder.path() / "config";
        locations.machineFolder = folder.path() / "machine";
        locations.runtimeFolder = folder.path() / "runtime";
    }

    ColumnWidthStore store() const {
        return ColumnWidthStore(reg::RegistryKey::root(reg::RootKey::currentUser, locations));
    }
    template <class Pane> std::unique_ptr<Pane> makePane(bool withStore = true) {
        auto pane = std::make_unique<Pane>(&frame);
        EXPECT_TRUE(withStore ? pane->create(store()) : pane->create(std::nullopt));
        pane->setView(&view);
        pane->list()->setMeasurer(&measurer);
        pane->list()->setView(&listView);
        pane->header()->setWidth(400);
        return pane;
    }
    reg::RegistryKey columnsKey(std::u16string_view kind) const {
        reg::RegistryKey key;
        EXPECT_EQ(reg::RegistryKey::root(reg::RootKey::currentUser, locations)
                      .create(u"Software\\Vestrel\\Orvane\\Columns\\" + std::u16string(kind),
                              reg::KeyOptions::nonVolatile, reg::kKeyAllAccess, key),
                  reg::kErrorSuccess);
        return key;
    }

    vestrel::ReleasePool pool;
    vestrel::testing::TempFolder folder;
    reg::HiveLocations locations;
    testing::FakeFrame frame;
    testing::FixedPitchMeasurer measurer;
    testing::RecordingView listView;
    RecordingPaneView view;
};

TEST_F(LegendPaneTest, NewUserGetsTheBuiltInColumnsAndSorts) {
    auto messages = makePane<MessageChildWndModel>();
    auto files = makePane<FileChildWndModel>();
    auto people = makePane<PeopleChildWndModel>();
    EXPECT_EQ(messages->header()->widths(), (Widths{-24, 50, 20, 30}));
    EXPECT_EQ(messages->header()->itemWidth(1), 188);
    const struct {
        LegendChildWndModel* pane;
        int index;
        int key;
        int direction;
    } cases[] = {{messages.get(), 0, 3, 1}, {files.get(), 1, 4, -1}, {people.get(), 2, 1, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.pane->paneIndex(), c.index);
        EXPECT_EQ(c.pane->sortKey, c.key);
        EXPECT_EQ(c.pane->sortDirection, c.direction);
        EXPECT_EQ(c.pane->secondaryKey, -1);
        EXPECT_EQ(c.pane->columns().at(0).name, u" ");
    }
}

TEST_F(LegendPaneTest, LevelsAreTruncatedAndCappedAtOneHundred) {
    auto files = makePane<FileChildWndModel>();
    testing::fill(frame.first.lists[kFileLegend], {makeFile(u"a.txt")}, 0.999f);
    EXPECT_EQ(files->displayLegendData(), nullptr);
    EXPECT_EQ(frame.progress.back(), (std::pair<int, int>{1, 99}));
    EXPECT_EQ(view.relayouts, 1);

    frame.first.lists[kFileLegend] = LegendNounList{};
    frame.first.lists[kFileLegend].level = 0.5f;
    files->displayLegendData();
    EXPECT_EQ(files->list()->rowCount(), 0);
    EXPECT_EQ(frame.progress.back(), (std::pair<int, int>{1, 50}));
    testing::fill(frame.more.lists[kFileLegend], {makeFile(u"b.txt"), makeMessage(u"m")}, 0.6f);
    files->displayMoreLegendData();
    EXPECT_EQ(frame.progress.back(), (std::pair<int, int>{1, 100}));
    files->displayMoreLegendData();
    EXPECT_EQ(frame.progress.back(), (std::pair<int, int>{1, 100}));
    EXPECT_FLOAT_EQ(files->level(), 1.0f);
    EXPECT_EQ(files->list()->rowCount(), 2);
    EXPECT_EQ(frame.statusUpdates, 4);
}

TEST_F(LegendPaneTest, RowsMadeOffTheWindowThreadAreMovedInElseMadeFromTheNouns) {
    auto messages = makePane<MessageChildWndModel>();
    LegendData part;
    testing::fill(part.lists[kMessageLegend],
                  {makeMessage(u"ready one"), makeMessage(u"ready two")}, 0.2f);
    testing::fill(part.lists[kFileLegend], {makeFile(u"a.txt")}, 0.1f);
    testing::fill(part.lists[kPeopleLegend], {makePerson(u"ann")}, 0.1f);
    frame.ready = makeLegendItems(part);
    ASSERT_EQ(frame.ready.lists[kMessageLegend].size(), 2u);
    EXPECT_TRUE(frame.ready.lists[kFileLegend].empty()) << "file rows read the window's icon cache";
    ASSERT_EQ(frame.ready.lists[kPeopleLegend].size(), 1u);
    // A row of another kind among the message rows is left out.
    frame.ready.lists[kMessageLegend].push_back(std::move(frame.ready.lists[kPeopleLegend][0]));
    testing::fill(frame.more.lists[kMessageLegend], {makeMessage(u"from the noun")}, 0.2f);

    messages->displayMoreLegendData();
    const auto subjects = [&] {
        std::vector<std::u16string> shown;
        for (int row = 0; row < messages->list()->rowCount(); ++row) {
            shown.push_back(
                static_cast<DMUI_CMessageData*>(messages->list()->itemOfRow(row))->getSubject());
        }
        std::sort(shown.begin(), shown.end());
        return shown;
    };
    EXPECT_EQ(subjects(), (std::vector<std::u16string>{u"ready one", u"ready two"}));
    ASSERT_NE(messages->list()->itemAt(0)->noun(), nullptr) << "a packed noun is made again";
    EXPECT_EQ(messages->list()->itemAt(0)->noun()->getName(), u"ready one");

    // Without ready rows the part's nouns make them.
    messages->displayMoreLegendData();
    EXPECT_EQ(subjects(),
              (std::vector<std::u16string>{u"from the noun", u"ready one", u"ready two"}));
}

TEST_F(LegendPaneTest, WithoutAConnectionTheLegendIsNotShown) {
    auto people = makePane<PeopleChildWndModel>();
    testing::fill(frame.first.lists[kPeopleLegend], {makePerson(u"ann")}, 0.5f);
    frame.connected = false;
    vestrel::BaseError* error = people->displayLegendData();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getId(), u"Error_32828");
    EXPECT_EQ(people->displayMoreLegendData()->getId(), u"Error_32828");
    EXPECT_EQ(people->list()->rowCount(), 0);
    EXPECT_TRUE(frame.progress.empty());
    frame.connected = true;
    frame.mainWindow = false;
    EXPECT_NE(people->displayLegendData(), nullptr);
}

TEST_F(LegendPaneTest, SortClicksReverseOrMakeTheOldColumnSecondary) {
    auto files = makePane<FileChildWndModel>();
    files->sortClick(4);
    EXPECT_EQ(files->sortState().sortDirection, 1);
    files->sortClick(4);
    EXPECT_EQ(files->sortState().sortDirection, -1);
    EXPECT_EQ(files->secondaryKey, -1);
    files->sortClick(4);
    files->sortClick(2);
    const SortState sort = files->sortState();
    EXPECT_EQ(sort.sortKey, 2);
    EXPECT_EQ(sort.sortDirection, 1);
    EXPECT_EQ(sort.secondaryKey, 4);
    EXPECT_EQ(sort.secondaryDirection, 1);
    EXPECT_EQ(view.headerPaints, 4);
}

TEST_F(LegendPaneTest, SortClickKeepsTheSelection) {
    auto people = makePane<PeopleChildWndModel>();
    testing::fill(frame.first.lists[kPeopleLegend], {makePerson(u"a"), makePerson(u"b")}, 1);
    people->displayLegendData();
    people->list()->setRowSelected(0, true);
    people->sortClick(1);
    EXPECT_EQ(people->list()->itemOfRow(1)->noun()->getName(), u"a");
    EXPECT_TRUE(people->list()->isRowSelected(1));
}

TEST_F(LegendPaneTest, DividerDoubleClickFitsMeasuredContentOrBeeps) {
    auto people = makePane<PeopleChildWndModel>();
    people->dividerDoubleClick(1);
    EXPECT_EQ(view.beeps, 1);
    testing::fill(frame.first.lists[kPeopleLegend], {makePerson(u"abcdefghij", u"a@b")}, 1);
    people->displayLegendData();
    people->dividerDoubleClick(1);
    EXPECT_EQ(people->contentWidth(1), 10u * 6 + 12);
    people->header()->runPosted();
    EXPECT_EQ(people->header()->widths(), (Widths{-24, 19, 81}));
    ASSERT_EQ(frame.forwarded.size(), 1u);
    EXPECT_EQ(frame.forwarded[0].first, people.get());
    people->clearPane();
    EXPECT_EQ(people->contentWidth(1), 0u);
}

TEST_F(LegendPaneTest, DividerDoubleClickFitsTheWidestRowShown) {
    auto people = makePane<PeopleChildWndModel>();
    const auto showPart = [&](LegendData& data, const char16_t* name) {
        data.lists[kPeopleLegend] = LegendNounList{};
        testing::fill(data.lists[kPeopleLegend], {makePerson(name, u"a@b")}, 0.1f);
        return &data == &frame.first ? people->displayLegendData()
                                     : people->displayMoreLegendData();
    };
    showPart(frame.first, u"abcde");
    people->dividerDoubleClick(1);
    EXPECT_EQ(people->contentWidth(1), 5u * 6 + 12);
    // A later part brings a longer name: the column widens to it.
    showPart(frame.more, u"abcdefghij");
    showPart(frame.more, u"abc");
    people->dividerDoubleClick(1);
    EXPECT_EQ(people->contentWidth(1), 10u * 6 + 12);
    // A legend shown in its place fits its own rows only.
    showPart(frame.first, u"abcdefg");
    people->dividerDoubleClick(1);
    EXPECT_EQ(people->contentWidth(1), 7u * 6 + 12);
    EXPECT_EQ(view.beeps, 0);
}

TEST_F(LegendPaneTest, HeaderDragUpdatesTheTwinPane) {
    auto single = makePane<MessageChildWndModel>();
    auto twin = makePane<MessageChildWndModel>();
    single->endTrack();
    single->header()->setItemWidth(3, 63);
    single->header()->runPosted();
    ASSERT_EQ(frame.forwarded.size(), 1u);
    // What the frame does with a forwarded change.
    twin->header()->setWidths(frame.forwarded[0].second);
    EXPECT_EQ(twin->header()->widths(), single->header()->widths());
    EXPECT_EQ(twin->header()->columnEdge(3), 400);
}

TEST_F(LegendPaneTest, OpenSelectedNounsTriesEveryNounAndKeepsTheLastError) {
    auto files = makePane<FileChildWndModel>();
    testing::fill(frame.first.lists[kFileLegend],
                  {makeFile(u"a.txt"), makeFile(u"b.txt"), makeFile(u"c.txt")}, 1);
    files->displayLegendData();

    // Nothing selected: no open, but the top-most state is still toggled.
    frame.onTop = true;
    EXPECT_EQ(files->openSelectedNouns(), nullptr);
    EXPECT_TRUE(frame.server->opened.empty());
    EXPECT_EQ(frame.topMostCalls, (std::vector<bool>{false, true}));

    files->list()->selectAll();
    frame.server->failingOpens = {{u"a.txt", u"errFirst"}, {u"c.txt", u"errLast"}};
    vestrel::BaseError* error = files->openSelectedNouns();
    EXPECT_EQ(frame.server->opened.size(), 3u);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getId(), u"Error_32845");
    EXPECT_EQ(error->getSeverity(), vestrel::kSeverityImplement);
    EXPECT_EQ(error->getPreviousError()->getPreviousError()->getId(), u"errLast");

    frame.connected = false;
    EXPECT_EQ(files->openSelectedNouns()->getId(), u"Error_32828");
    EXPECT_EQ(frame.server->opened.size(), 3u);
}

TEST_F(LegendPaneTest, DeleteLeavesMessagesButRemovesFiles) {
    auto messages = makePane<MessageChildWndModel>();
    auto files = makePane<FileChildWndModel>();
    testing::fill(frame.first.lists[kMessageLegend], {makeMessage(u"m")}, 1);
    testing::fill(frame.first.lists[kFileLegend], {makeFile(u"f.txt")}, 1);
    for (LegendChildWndModel* pane : {static_cast<LegendChildWndModel*>(messages.get()),
                                      static_cast<LegendChildWndModel*>(files.get())}) {
        pane->displayLegendData();
        pane->list()->selectAll();
        EXPECT_TRUE(pane->isCommandEnabled(kCommandBreakRelationship));
        EXPECT_TRUE(pane->onCommand(kCommandDelete));
    }
    EXPECT_EQ(messages->list()->rowCount(), 1);
    EXPECT_EQ(files->list()->rowCount(), 0);
    EXPECT_FALSE(files->isCommandEnabled(kCommandSendMail));
    messages->onCommand(kCommandBreakRelationship);
    EXPECT_EQ(messages->list()->rowCount(), 0);
}

TEST_F(LegendPaneTest, CopyPaneStateTakesSortLevelItemsAndSelection) {
    auto single = makePane<PeopleChildWndModel>();
    auto split = makePane<PeopleChildWndModel>();
    testing::fill(frame.first.lists[kPeopleLegend], {makePerson(u"a"), makePerson(u"b")}, 0.42f);
    single->displayLegendData();
    single->sortClick(2);
    single->list()->setRowSelected(1, true);
    split->copyPaneState(*single);
    EXPECT_EQ(split->sortKey, 2);
    EXPECT_EQ(split->secondaryKey, -1);
    EXPECT_FLOAT_EQ(split->level(), 0.42f);
    EXPECT_EQ(frame.progress.back(), (std::pair<int, int>{2, 42}));
    EXPECT_EQ(split->list()->rowCount(), 2);
    EXPECT_TRUE(split->list()->isRowSelected(1));
}

TEST_F(LegendPaneTest, LayoutLeavesRoomForTheScrollBarBesideTheHeader) {
    auto files = makePane<FileChildWndModel>();
    PaneLayout layout = files->layoutChildren(300, 200, 15, true);
    EXPECT_EQ(layout.header, (Rect{0, 0, 285, 16}));
    EXPECT_EQ(layout.list, (Rect{3, 16, 300, 200}));
    EXPECT_FALSE(layout.statusLineShown);
    layout = files->layoutChildren(300, 200, 15, false, true);
    EXPECT_EQ(layout.header.right, 300);
    EXPECT_EQ(layout.list.top, 32);
    EXPECT_TRUE(layout.statusLineShown);
}

TEST_F(LegendPaneTest, ColumnWidthsSurviveASaveAndLoad) {
    {
        auto files = makePane<FileChildWndModel>();
        files->endTrack();
        files->header()->setItemWidth(1, 94);
        files->header()->runPosted();
    }
    reg::RegistryKey key = columnsKey(u"File");
    std::vector<std::u16string> names;
    std::u16string name;
    for (std::uint32_t i = 0; key.enumValue(i, name, nullptr) == reg::kErrorSuccess; ++i) {
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::u16string>{u" ", u"Name", u"Date Modified", u"Size",
                                                  u"Relationship"}));
    std::uint32_t icon = 0;
    ASSERT_EQ(key.getDword(u" ", icon), reg::kErrorSuccess);
    EXPECT_EQ(static_cast<std::int32_t>(icon), -24);

    auto again = makePane<FileChildWndModel>();
    EXPECT_EQ(again->header()->widths(), (Widths{-24, 25, 34, 11, 28}));
}

TEST_F(LegendPaneTest, TheSortTheUserChoseSurvivesARestart) {
    SortState chosen;
    {
        auto messages = makePane<MessageChildWndModel>();
        const SortState builtIn = messages->sortState();
        messages->sortClick(1);
        messages->sortClick(1);
        chosen = messages->sortState();
        ASSERT_NE(chosen.sortKey, builtIn.sortKey);
    }
    auto again = makePane<MessageChildWndModel>();
    EXPECT_EQ(again->sortState().sortKey, chosen.sortKey);
    EXPECT_EQ(again->sortState().sortDirection, chosen.sortDirection);

    // What cannot be a sort of this pane leaves the built-in one.
    const SortState builtIn = makePane<MessageChildWndModel>(false)->sortState();
    struct Case {
        std::uint32_t column;
        std::uint32_t direction;
    };
    for (const Case c : {Case{99, 1}, Case{1, 5}, Case{1, 0}}) {
        reg::RegistryKey sort;
        ASSERT_EQ(columnsKey(u"Message")
                      .create(u"Sort", reg::KeyOptions::nonVolatile, reg::kKeyAllAccess, sort),
                  reg::kErrorSuccess);
        sort.setDword(u"Column", c.column);
        sort.setDword(u"Direction", c.direction);
        auto pane = makePane<MessageChildWndModel>();
        EXPECT_EQ(pane->sortState().sortKey, builtIn.sortKey) << c.column << " " << c.direction;
        EXPECT_EQ(pane->sortState().sortDirection, builtIn.sortDirection);
    }
}

TEST_F(LegendPaneTest, StoredWidthsAreCheckedWhenLoaded) {
    reg::RegistryKey key = columnsKey(u"Message");
    key.setDword(u" ", 40);                                 // never applied
    key.setDword(u"Subject", 0);                            // a column of no width
    key.setDword(u"From", static_cast<std::uint32_t>(-50)); // would make it fixed
    key.setQword(u"Date", 60);                              // not four bytes
    auto messages = makePane<MessageChildWndModel>();
    EXPECT_EQ(messages->header()->widths(), (Widths{-24, 0, 20, 30}));
    EXPECT_EQ(messages->header()->itemWidth(1), 0);

    key.setDword(u"From", 101);
    key.setDword(u"Date", 55);
    auto second = makePane<MessageChildWndModel>(false);
    EXPECT_EQ(second->header()->widths(), (Widths{-24, 50, 20, 30}));
    auto third = makePane<MessageChildWndModel>();
    EXPECT_EQ(third->header()->widths(), (Widths{-24, 0, 20, 55}));
}

} // namespace
} // namespace orvane::app
