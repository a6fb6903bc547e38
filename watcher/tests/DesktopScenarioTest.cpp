// What a person does on the desktop model reaches the data server: the
// hooks of each program report through the message layer to the watcher's
// window, whose hub hands the events to the window watcher and the server
// bridge; the calls are read back from the stand-in's log.

#include "LoggedCallValues.h"
#include "StandInProxyFixture.h"
#include "WindowWatcherFixture.h"

#include <future>
#include <orvane/hooks/WindowHooks.h>
#include <orvane/hooks/WinmsgHookSender.h>
#include <orvane/platform/automation/ScriptedObject.h>
#include <orvane/platform/winmsg/Messaging.h>
#include <orvane/watcher/OutlookAttachment.h>
#include <orvane/watcher/Watcher.h>
#include <orvane/watchrecords/CopyDataRecords.h>
#include <thread>
#include <vestrel/NounUrl.h>
#include <vestrel/testing/Eventually.h>
#include <vestrel/testing/TempFolder.h>

namespace orvane::watcher::testing {
namespace {

namespace winmsg = platform::winmsg;
using namespace std::chrono_literals;

constexpr const char* kSetActive = "VovavAroziRPCInterface.setActiveNoun";
constexpr const char* kRelate = "VovavAroziRPCInterface.establishRelation";
constexpr std::uint32_t kHelperProcess = 1;
constexpr std::uint32_t kWordProcess = 20;
constexpr std::uint32_t kShellProcess = 30;
constexpr winmsg::Uint kStopMessage = winmsg::WM_USER + 0x300;
constexpr winmsg::Uint kBarrierMessage = winmsg::WM_USER + 0x301;

// The relation's type and its two files' URLs.
std::string relationOf(const XmlRpcValue& params) {
    return member(params, {}, 2) + " " + member(params, {"URL"}, 0) + " " +
           member(params, {"URL"}, 1);
}

std::string fileUrl(const std::string& path) {
    return utf8(vestrel::makeFileUrl(utf16(path)));
}

class DesktopScenarioTest : public orvane::testing::StandInProxyFixture,
                            public WindowWatcherFixture {
protected:
    void SetUp() override {
        StandInProxyFixture::SetUp();
        section = std::make_unique<hooks::SharedSection>(sectionFolder.path() / "section");
        ASSERT_NE(section->state(), nullptr);
        // Every program's process is mapped before the watcher serves.
        for (const std::uint32_t process : {kHelperProcess, kWordProcess, kShellProcess}) {
            mapInto(process);
        }
        std::promise<winmsg::Hwnd> ready;
        auto window = ready.get_future();
        watcherThread = std::thread([this, &ready] { serve(ready); });
        ASSERT_EQ(window.wait_for(20s), std::future_status::ready);
        watcherWindow = window.get();
        ASSERT_NE(watcherWindow, 0u);
    }
    void TearDown() override {
        if (watcherThread.joinable()) {
            (void)winmsg::postThreadMessage(watcherWindow, kStopMessage, 0, 0);
            watcherThread.join();
        }
    }

    // orvhelper's thread: the window, set-up with the window watcher over
    // the desktop, and the loop until the test ends.
    void serve(std::promise<winmsg::Hwnd>& ready) {
        auto loop = winmsg::MessageLoop::create();
        if (!loop) {
            ready.set_value(0);
            return;
        }
        loop.value->setThreadMessageHandler([&](const winmsg::Message& message) {
            if (message.message == kStopMessage) {
                loop.value->postQuitMessage(0);
            } else if (message.message == kBarrierMessage) {
                ++barriersPassed;
            }
        });
        WatcherParts parts;
        parts.makeBridge = [](EventHookManager* hub, const RetryTimer&) {
            ServerBridgeEnvironment bridge;
            bridge.launch = [](std::string_view) { return true; };
            bridge.ticks = [] { return std::uint32_t{1}; };
            bridge.mainProgramRunning = [] { return false; };
            bridge.serverUrl = serverUrl();
            return std::make_unique<ServerBridge>(hub, std::move(bridge));
        };
        parts.makeWindowWatcher = [this](EventHookManager* hub, const RetryTimer&) {
            auto env = environment();
            env.setActiveDialogHook = [this](Hwnd dialog, Hwnd source) {
                processes.at(kHelperProcess)->setActiveDialogHook(dialog, source);
            };
            env.runForeturn = [] {};
            return std::make_unique<WindowWatcher>(hub, std::move(env));
        };
        parts.setHook = [this](winmsg::Hwnd window) {
            processes.at(kHelperProcess)->setHook(window);
        };
        EventHookManager helperHub;
        Watcher helper(helperHub, *loop.value, std::move(parts));
        const auto window = helper.createWindow();
        const auto error = helper.setUpWatcher();
        helper.setSetUpFinished(true);
        ready.set_value(error == 0 ? window : 0);
        loop.value->run();
        helper.setSetUpFinished(false);
        helper.shutDownWatcher();
    }

    // Maps the hook library into a program's process.
    void mapInto(std::uint32_t process) {
        auto hooks = std::make_unique<hooks::WindowHooks>(*section->state(), desktop, sender,
                                                          process, [this] { return ticks.load(); });
        desktop.attachProcess(process, hooks.get());
        processes[process] = std::move(hooks);
    }
    // The foreground program waits for input a little later; returns once
    // the watcher has handled what that caused, so the clock is turned only
    // between its passes.
    void idleLater() {
        ticks += 501;
        desktop.idle();
        const int target = ++barriersSent;
        ASSERT_TRUE(winmsg::postThreadMessage(watcherWindow, kBarrierMessage, 0, 0));
        vestrel::testing::eventually([&] { return barriersPassed.load() >= target; }, 20s,
                                     vestrel::testing::Rest{5ms});
        ASSERT_GE(barriersPassed.load(), target);
    }
    // Waits until the server was called so that the last call passes the test.
    XmlRpcValue waitForCall(const char* method, const std::function<bool(const XmlRpcValue&)>& test,
                            std::size_t atLeast = 1) {
        std::vector<XmlRpcValue> calls;
        const auto answered = [&] {
            calls = loggedParams(method);
            return calls.size() >= atLeast && test(calls.back());
        };
        if (vestrel::testing::eventually(answered, 20s, vestrel::testing::Rest{20ms})) {
            return calls.back();
        }
        std::string called;
        for (const auto& name : loggedMethods()) {
            called += " " + name;
        }
        ADD_FAILURE() << "no call of " << method << " as expected; called:" << called;
        return {};
    }
    XmlRpcValue waitForActivePath(const std::string& path) {
        return waitForCall(kSetActive, [&](const XmlRpcValue& params) {
            return member(params, {"Path"}) == path;
        });
    }
    // Word in its own process with the document as its active one.
    Hwnd startWord(std::shared_ptr<ScriptedObject> document, const std::u16string& title) {
        word(std::move(document));
        const Hwnd frame = program(u"OpusApp", title, 20, u"_WwB");
        desktop.activate(frame);
        idleLater();
        return frame;
    }

    vestrel::testing::TempFolder sectionFolder;
    std::unique_ptr<hooks::SharedSection> section;
    hooks::WinmsgHookSender sender;
    std::map<std::uint32_t, std::unique_ptr<hooks::WindowHooks>> processes;
    std::thread watcherThread;
    std::atomic<int> barriersPassed{0};
    int barriersSent = 0;
    winmsg::Hwnd watcherWindow = 0;
};

TEST_F(DesktopScenarioTest, ActivatingAWordDocumentMakesItsFileActive) {
    const auto path = file("docs/Quarterly.doc");
    startWord(officeDocument(u"Quarterly.doc", utf16(path)), u"Quarterly.doc - Microsoft Word");
    waitForActivePath(path);
}

TEST_F(DesktopScenarioTest, SaveAsThroughTheDialogRelatesTheFiles) {
    const auto original = file("docs/Plan.doc");
    auto document = officeDocument(u"Plan.doc", utf16(original));
    const Hwnd frame = startWord(document, u"Plan.doc - Microsoft Word");
    waitForActivePath(original);

    // The Save As dialog: its name field lists the chosen name.
    const Hwnd saveAs = dialog(u"Save As", 20);
    const Hwnd nameField = desktop.create(windowSpec(u"Edit", u"\"Plan.pdf\"", saveAs));
    desktop.activate(saveAs);
    desktop.focus(nameField);
    const auto rendition = file("docs/Plan.pdf");
    document->set(u"FullName", utf16(rendition));
    desktop.destroy(saveAs);
    desktop.activate(frame);
    idleLater(); // announces the document again
    idleLater(); // asks Word, which now names the saved file
    auto relation = waitForCall(kRelate, [](const XmlRpcValue&) { return true; });
    EXPECT_EQ(relationOf(relation), "Rendition " + fileUrl(original) + " " + fileUrl(rendition));

    const auto revision = file("docs/Plan 2.pdf");
    document->set(u"FullName", utf16(revision));
    idleLater(); // announces the renamed document again
    idleLater();
    relation = waitForCall(
        kRelate, [](const XmlRpcValue&) { return true; }, 2);
    EXPECT_EQ(relationOf(relation), "Revision " + fileUrl(rendition) + " " + fileUrl(revision));
}

TEST_F(DesktopScenarioTest, ANeverSavedDocumentGetsASaveSyncWhenSaved) {
    auto document = officeDocument(u"Document1");
    const Hwnd frame = startWord(document, u"Document1 - Microsoft Word");
    // A document without a file is asked for by its name alone; the server
    // holds nothing by it, and the item active before stays.
    waitForCall(kSetActive,
                [](const XmlRpcValue& p) { return member(p, {"Name"}) == "Document1.doc"; });
    EXPECT_EQ(member(loggedParams(kSetActive).back(), {"Path"}), "-");
    const auto saved = file("docs/Minutes.doc");
    document->set(u"Name", u"Minutes.doc").set(u"FullName", utf16(saved));
    desktop.setTitle(desktop.children(frame)[0], u"Minutes.doc - Microsoft Word");
    idleLater();
    const auto relation = waitForCall(kRelate, [](const XmlRpcValue&) { return true; });
    EXPECT_EQ(relationOf(relation), "SaveSync - " + fileUrl(saved));
}

TEST_F(DesktopScenarioTest, ASavedMailAttachmentIsARevisionOfTheAttachment) {
    // The crawler announced the attachment it opened.
    announce(u"Budget.doc", {u"00AB12", u"Budget.doc"});

    const auto opened = file("attachments/Budget.doc");
    auto document = officeDocument(u"Budget.doc", utf16(opened));
    startWord(document, u"Budget.doc - Microsoft Word");
    // The attachment itself, by its URL, until it is saved: no other
    // attachment of the same name is taken for it.
    const auto attachment = utf8(vestrel::makeAttachmentUrl(u"00AB12", u"Budget.doc"));
    waitForCall(kSetActive, [&](const XmlRpcValue& p) { return member(p, {"URL"}) == attachment; });
    EXPECT_EQ(member(loggedParams(kSetActive).back(), {"Name"}), "Budget.doc");
    const auto saved = file("docs/Budget.doc");
    document->set(u"FullName", utf16(saved));
    idleLater();
    const auto relation = waitForCall(kRelate, [](const XmlRpcValue&) { return true; });
    EXPECT_EQ(relationOf(relation), "Revision " +
                                        utf8(vestrel::makeAttachmentUrl(u"00AB12", u"Budget.doc")) +
                                        " " + fileUrl(saved));
}

TEST_F(DesktopScenarioTest, TheMailClientsItemsBecomeTheActiveMessage) {
    ItemRecord item;
    item.state = ItemRecord::kSavedItem;
    item.classOrWindow = ItemRecord::kMailMessage;
    item.entryId = u"00AABB";
    item.subject = u"Budget review";
    const auto block = encodeItemRecord(item);
    const auto sent = winmsg::sendCopyData(
        watcherWindow, 0, static_cast<std::uint32_t>(CopyDataKind::mailClientItem), block, 1000);
    ASSERT_TRUE(sent);
    const auto params = waitForCall(
        kSetActive, [](const XmlRpcValue& p) { return member(p, {"Name"}) == "Budget review"; });
    EXPECT_EQ(member(params, {"URL"}), utf8(vestrel::makeMessageUrl(u"00AABB")));
}

TEST_F(DesktopScenarioTest, ASelectedDesktopIconMakesItsFileActive) {
    const auto path = file("Desktop/Agenda.odt");
    const Hwnd progman = program(u"Progman", u"Program Manager", 30);
    const Hwnd view = desktop.create(windowSpec(u"SHELLDLL_DefView", u"", progman));
    auto icons = windowSpec(u"SysListView32", u"", view);
    icons.rows = {{u"Agenda", false}, {u"Trash", false}};
    const Hwnd list = desktop.create(icons);
    processes.at(30)->processAttached(); // the program manager now exists
    desktop.activate(progman);
    desktop.select(list, {0});
    idleLater();
    waitForActivePath(path);
}

// A message or a person opened from the legends is handed to a program as a
// copy, announced with the item's URL: the program's window makes that item
// active, never the copy.
struct ItemCopy {
    const char* valueName;
    std::u16string itemUrl;
    const char* key;
    std::string expected;
};

class ItemCopyScenarioTest : public DesktopScenarioTest,
                             public ::testing::WithParamInterface<ItemCopy> {};

TEST_P(ItemCopyScenarioTest, TheCopysWindowMakesItsItemActive) {
    const ItemCopy& c = GetParam();
    announce(utf16(c.valueName), {u"", u"", c.itemUrl});
    const auto copy = file(std::string("orvane-attachment-Ab12Cd/") + c.valueName);
    startWord(officeDocument(utf16(c.valueName), utf16(copy)),
              utf16(c.valueName) + u" - Microsoft Word");
    idleLater();
    waitForCall(kSetActive, [&](const XmlRpcValue& p) { return member(p, {c.key}) == c.expected; });
    for (const auto& params : loggedParams(kSetActive)) {
        EXPECT_EQ(member(params, {"Path"}), "-");
    }
}

INSTANTIATE_TEST_SUITE_P(
    MessageAndCard, ItemCopyScenarioTest,
    ::testing::Values(ItemCopy{"message.eml", u"outlook:/00AB12", "URL", "outlook:/00AB12"},
                      ItemCopy{"contact.vcf", u"smtp:ann@example.org", "Name", "ann@example.org"}));

} // namespace
} // namespace orvane::watcher::testing
