// The main frame's model over a frame window without widgets: where
// its window messages and commands go, and what it keeps in the registry.

#include "orvane/app/MessageLegendFrameModel.h"

#include "FakeConnectionHost.h"
#include "FakeFrameView.h"
#include "FakeLegendView.h"
#include "RegistryScope.h"
#include "orvane/app/KVRX_CRegistry.h"
#include "orvane/app/LegendSignalCatcher.h"

#include <gtest/gtest.h>
#include <orvane/platform/winmsg/RegisteredMessages.h>
#include <string>
#include <vector>
#include <vestrel/ReleasePool.h>
#include <vestrel/testing/ScopedVariable.h>
#include <vestrel/testing/TempFolder.h>

namespace orvane::app {
namespace {

using Events = std::vector<std::string>;
namespace winmsg = platform::winmsg;

// A server link that attaches to nothing and counts the links made.
class CountedLink : public ServerLink {
public:
    explicit CountedLink(int& made) { ++made; }
    vestrel::Ref<VovavAroziProxy> server() const override { return server_; }
    vestrel::BaseError* attach(const std::string&) override { return nullptr; }
    vestrel::BaseError* detach() override { return nullptr; }

private:
    vestrel::Ref<VovavAroziProxy> server_ =
        vestrel::Ref<VovavAroziProxy>::adopt(new VovavAroziProxy);
};

class MessageLegendFrameModelTest : public ::testing::Test {
protected:
    MessageLegendFrameModel::Options options() {
        MessageLegendFrameModel::Options options;
        options.serverUrl = "http://server/RPC";
        options.makeLink = [this] { return std::make_unique<CountedLink>(linksMade); };
        return options;
    }

    winmsg::Message message(winmsg::Uint number, winmsg::WParam wParam = 0,
                            winmsg::LParam lParam = 0) const {
        winmsg::Message message;
        message.hwnd = host.windowHandle();
        message.message = number;
        message.wParam = wParam;
        message.lParam = lParam;
        return message;
    }

    // A fetch's seeker posts to the window through the message layer.
    vestrel::testing::TempFolder runtime{"/tmp"};
    vestrel::testing::ScopedVariable runtimeVariable{"ORVANE_RUNTIME_DIR", runtime.path().c_str()};
    vestrel::ReleasePool pool;
    testing::RegistryScope registry;
    testing::FakeConnectionHost host;
    testing::FakeLegendView view;
    testing::FakeFrameView frame;
    DMUI_CSettings settings{ScreenSize{1024, 768}};
    int linksMade = 0;
    MessageLegendFrameModel model{host, view, frame, settings, options()};
};

TEST_F(MessageLegendFrameModelTest, WindowMessagesReachTheirHandlers) {
    ASSERT_EQ(model.connection().connectToServer(), nullptr);
    ASSERT_EQ(linksMade, 1);
    const winmsg::Uint serverReady = winmsg::registerWindowMessage("orvane");

    // Only the server's own announcement replaces the connection.
    EXPECT_EQ(model.windowProc(message(serverReady, 0x1234, 0x4322)), 0);
    EXPECT_EQ(linksMade, 1);
    EXPECT_EQ(model.windowProc(message(serverReady, 0x1234, 0x4321)), 0);
    EXPECT_EQ(linksMade, 2);

    // The flow's queued error shows on its message, and only on it.
    model.flow().queueError(new vestrel::BaseError(u"orvane.test", u"errQueued"));
    for (const winmsg::Uint other :
         {kLegendDataMessage, kLegendProgressMessage, kLegendDoneMessage, winmsg::Uint{1029}}) {
        EXPECT_EQ(model.windowProc(message(other, 77)), 0);
    }
    EXPECT_TRUE(view.reported.empty());
    model.windowProc(message(kErrorQueuedMessage));
    ASSERT_EQ(view.reported.size(), 1u);
    EXPECT_EQ(view.reported[0]->getId(), u"errQueued");

    // A signal reaches the flow through the connection's catcher: kind 1
    // starts a fetch.
    EXPECT_FALSE(model.flow().busy());
    model.windowProc(message(LegendSignalCatcher::kServerSignalMessage, 1));
    EXPECT_TRUE(model.flow().busy());
}

struct CommandCase {
    const char* name;
    int command;
    FrameCommandContext context;
    bool advancedUI;
    Events expected;
};

FrameCommandContext viewAll() {
    FrameCommandContext context;
    context.viewAll = true;
    return context;
}

FrameCommandContext with(const std::function<void(FrameCommandContext&)>& change) {
    FrameCommandContext context;
    change(context);
    return context;
}

TEST_F(MessageLegendFrameModelTest, CommandsRunWhenEnabledAndAskTheWindowForTheirWork) {
    const std::vector<CommandCase> cases = {
        {"files", kCmdShowFiles, {}, false, {"show 1"}},
        {"people under View All", kCmdShowPeople, viewAll(), false, {}},
        {"View All on", kCmdViewAll, {}, false, {"view all"}},
        {"View All off", kCmdViewAll, viewAll(), false, {"view one", "show 0"}},
        {"status window",
         kCmdStatusWindow,
         with([](auto& c) { c.statusWindowVisible = true; }),
         false,
         {"status window hidden"}},
        {"status window with auto-hide", kCmdStatusWindow, {}, true, {}},
        {"lock while docked",
         kCmdLockWindow,
         with([](auto& c) { c.effectiveEdge = 2; }),
         false,
         {"pin"}},
        {"lock while floating", kCmdLockWindow, {}, false, {}},
        {"copy from the combo",
         kCmdCopy,
         with([](auto& c) {
             c.comboEditHasFocus = c.comboEditHasSelection = c.messageTextHasSelection = true;
         }),
         false,
         {"copy combo"}},
        {"copy the message text",
         kCmdCopy,
         with([](auto& c) { c.messageTextHasSelection = true; }),
         false,
         {"copy message text"}},
        {"copy without a selection", kCmdCopy, {}, false, {}},
        {"cut",
         kCmdCut,
         with([](auto& c) { c.comboEditHasFocus = c.comboEditHasSelection = true; }),
         false,
         {"cut combo"}},
        {"paste without text",
         kCmdPaste,
         with([](auto& c) { c.comboEditHasFocus = true; }),
         false,
         {}},
        {"paste",
         kCmdPaste,
         with([](auto& c) { c.comboEditHasFocus = c.clipboardHasText = true; }),
         false,
         {"paste combo"}},
        {"select all", kCmdSelectAll, {}, false, {"select all"}},
        {"about", kCmdAbout, {}, false, {"about"}},
        {"options", kCmdOptions, {}, false, {"options"}},
        {"make token",
         kCmdMakeToken,
         with([](auto& c) {
             c.currentKind = kFileLegend;
             c.currentHasSelection = true;
         }),
         false,
         {"beep"}},
        {"make token of people",
         kCmdMakeToken,
         with([](auto& c) {
             c.currentKind = kPeopleLegend;
             c.currentHasSelection = true;
         }),
         false,
         {}},
        {"undo", kCmdUndo, {}, false, {"beep"}},
        {"save without a noun in the combo", kCmdSaveProject, {}, false, {}},
    };
    for (const CommandCase& c : cases) {
        frame.events.clear();
        frame.context = c.context;
        settings.advancedUI = c.advancedUI ? 1 : 0;
        model.onCommand(c.command);
        EXPECT_EQ(frame.events, c.expected) << c.name;
    }
}

TEST_F(MessageLegendFrameModelTest, TheCurrentPaneAnswersACommandFirst) {
    frame.paneTakes = true;
    model.onCommand(kCmdShowFiles);
    EXPECT_EQ(frame.events, (Events{"pane 32802", "status text"}));
}

TEST_F(MessageLegendFrameModelTest, WatchApplicationsTogglesFollowing) {
    model.setFollowing(true);
    model.onCommand(kCmdWatchApplications);
    EXPECT_FALSE(model.following());
    EXPECT_TRUE(model.commandState(kCmdWatchApplications).checked);
    model.onCommand(kCmdWatchApplications);
    EXPECT_TRUE(model.following());
    EXPECT_FALSE(model.commandState(kCmdWatchApplications).checked);
}

TEST_F(MessageLegendFrameModelTest, FileDialogsStartInTheFolderLastUsed) {
    model.setFollowing(true);
    frame.context.comboHasSelectedEntry = true;
    std::vector<bool> followingInDialog;
    frame.whileDialogOpen = [&] { followingInDialog.push_back(model.following()); };

    frame.chosen = u"/tmp/plans/budget.txt";
    model.onCommand(kCmdSaveProject);
    frame.chosen = u"";
    model.onCommand(kCmdFileOpen);
    frame.chosen = u"/srv/people/ann.psn";
    model.onCommand(kCmdFileOpen);
    model.onCommand(kCmdSaveProject);

    EXPECT_EQ(frame.events, (Events{"save dialog in ", "save /tmp/plans/budget.txt.ovn",
                                    "open dialog in /tmp/plans/", "open dialog in /tmp/plans/",
                                    "open /srv/people/ann.psn", "save dialog in /srv/people/",
                                    "save /srv/people/ann.psn.ovn"}));
    // No other item's legend is shown while the save dialog is open.
    EXPECT_EQ(followingInDialog, (std::vector<bool>{false, true, true, false}));
    EXPECT_TRUE(model.following());
}

// The start reads the user's settings, and the commands go by them.
TEST_F(MessageLegendFrameModelTest, TheStartReadsTheSettings) {
    KVRX_CRegistry stored;
    ASSERT_TRUE(stored.open(u"Orvane\\Settings", u"Vestrel"));
    ASSERT_TRUE(stored.writeDword(u"AdvancedUI", 1));
    EXPECT_TRUE(model.commandState(kCmdStatusWindow).enabled);

    model.start();
    EXPECT_TRUE(settings.loaded);
    EXPECT_EQ(settings.advancedUI, 1);
    EXPECT_FALSE(model.commandState(kCmdStatusWindow).enabled)
        << "the advanced view has no status window";
}

TEST_F(MessageLegendFrameModelTest, TheWindowStateIsReadBackAtTheNextStart) {
    const ScreenSize screen{1024, 768};
    const FrameMargins margins{};
    const StartPlacement first = model.startPlacement(screen, margins);
    EXPECT_TRUE(model.firstStart());

    AppBarState record = first.state;
    record.size = 0;
    record.edge = kEdgeFloating;
    record.pinned = 1;
    record.floatingRect = Rect{100, 120, 500, 520};
    model.saveWindowState(record);

    MessageLegendFrameModel next{host, view, frame, settings, options()};
    const StartPlacement placement = next.startPlacement(screen, margins);
    EXPECT_FALSE(next.firstStart());
    record.size = AppBarState::kRecordSize;
    EXPECT_EQ(placement.state, record);
}

} // namespace
} // namespace orvane::app
