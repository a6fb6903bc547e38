// The legend data flow against the stand-in server: seekers fetching the
// legend on their threads, the parts handed to the window thread and shown,
// the progress, superseded and stopped seekers, and the seekers' errors.

#include "orvane/app/LegendFlow.h"

#include "FakeConnectionHost.h"
#include "FakeLegendView.h"
#include "ServerTestSupport.h"
#include "StandInProxyFixture.h"
#include "orvane/app/HeapTrim.h"
#include "orvane/app/ServerConnection.h"
#include "orvane/rpc/LegendPrefetch.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <orvane/model/FileInstance.h>
#include <orvane/model/LegendDataProcessor.h>
#include <orvane/model/Message.h>
#include <vestrel/BaseErrorReporter.h>
#include <vestrel/testing/Eventually.h>

namespace orvane::app {
namespace {

using namespace std::chrono_literals;
using orvane::testing::makeNoun;
using testing::FakeLegendView;
using testing::PauseGate;
using testing::PostedMessages;
using vestrel::Ref;
using Events = std::vector<std::string>;
using MessageList = std::vector<std::uint32_t>;

constexpr std::uint32_t kWindow = 0x51;

// Errors reported on any thread, as the error display gets them.
struct RecordingReporter : vestrel::BaseErrorReporter {
    bool report(vestrel::BaseError* error) override {
        std::lock_guard guard(lock);
        ids.push_back(testing::narrow(error->getId()));
        return BaseErrorReporter::report(error);
    }
    std::vector<std::string> reportedIds() {
        std::lock_guard guard(lock);
        return ids;
    }
    std::mutex lock;
    std::vector<std::string> ids;
};

// A server interface that hands out one scripted part, or fails.
struct ScriptedProxy : VovavAroziProxy {
    vestrel::BaseError* getFullLegendData(LegendDataProcessor* processor) override {
        if (failure) {
            processor->legendDataDone(failure.get());
            return failure.get();
        }
        bool stop = false;
        processor->processLegendData(stop, part);
        if (!stop) {
            processor->finishLegendData();
        }
        return nullptr;
    }
    LegendData part;
    Ref<vestrel::BaseError> failure;
};

// A list of the part with the level and the named nouns; count is how
// many the server said it sent.
void fillList(LegendNounList& list, float level, std::int32_t count,
              std::initializer_list<const char16_t*> names) {
    list.level = level;
    list.count = count;
    for (const char16_t* name : names) {
        Ref<BaseNoun> noun = makeNoun<FileInstance>(std::u16string(u"file:///") + name, name);
        noun->addReference();
        list.nouns().push_back(noun.get());
    }
}

class LegendFlowTest : public orvane::testing::StandInProxyFixture {
protected:
    void SetUp() override {
        StandInProxyFixture::SetUp();
        vestrel::setErrorReporter(&reporter);
        proxySource = [this] { return Ref<VovavAroziProxy>::retain(proxy.get()); };
        makeFlow(LegendFlowHooks{}.windowWait);
    }
    // A new flow whose seekers wait at most windowWait for the window to
    // take their parts once partsAhead of them wait.
    void makeFlow(std::chrono::milliseconds windowWait, std::size_t partsAhead = 1) {
        if (flow) {
            EXPECT_TRUE(flow->close(20s));
        }
        LegendFlowHooks hooks;
        hooks.proxy = [this] { return proxySource(); };
        hooks.post = [this](std::uint32_t window, std::uint32_t message, std::uint64_t wParam) {
            messages.post(window, message, wParam);
        };
        hooks.seekerHold = [this] { gate.pause(); };
        hooks.windowWait = windowWait;
        hooks.partsAhead = partsAhead;
        flow = std::make_unique<LegendFlow>(view, kWindow, std::move(hooks));
        view.flow = flow.get();
    }
    void TearDown() override {
        gate.open();
        EXPECT_TRUE(flow->close(20s));
        flow.reset();
        vestrel::setErrorReporter(nullptr);
    }

    // Makes a new noun the server's active noun.
    Ref<BaseNoun> activate(const char16_t* url, const char16_t* name) {
        Ref<BaseNoun> noun = makeNoun<FileInstance>(url, name);
        BaseNoun* answer = nullptr;
        EXPECT_EQ(proxy->setActiveNoun(noun.get(), answer), nullptr);
        return noun;
    }
    void setPartSize(int size) { control("reset", "({s:i})", "LegendPartSize", size); }
    long count(const std::string& method) {
        const std::vector<std::string> methods = loggedMethods();
        return std::count(methods.begin(), methods.end(), "VovavAroziRPCInterface." + method);
    }
    void useScripted() {
        proxySource = [this] { return Ref<VovavAroziProxy>::retain(scripted.get()); };
    }

    bool dispatchUntil(std::uint32_t message) {
        return testing::dispatchUntil(messages, *flow, message);
    }
    // Handles what the seekers posted so far.
    void handlePosted() {
        while (testing::dispatchNext(messages, *flow, 0ms)) {
        }
    }
    // A fetch of a new active noun with three related files in parts of
    // one, its seeker held in its pause after the first part; its id.
    std::uint64_t startHeldFetch(const char16_t* url, const char16_t* name) {
        setPartSize(1);
        Ref<BaseNoun> active = activate(url, name);
        relateMany(active.get(), "file", 3);
        gate.hold();
        flow->onSignal1();
        EXPECT_TRUE(gate.awaitWaiting(1));
        return lastSeeker();
    }
    // The seeker that posted the last first part.
    std::uint64_t lastSeeker() const {
        const std::vector<testing::Posted> history = messages.history();
        for (auto posted = history.rbegin(); posted != history.rend(); ++posted) {
            if (posted->message == kLegendDataMessage) {
                return posted->wParam;
            }
        }
        return 0;
    }

    RecordingReporter reporter;
    PostedMessages messages;
    PauseGate gate;
    FakeLegendView view;
    Ref<ScriptedProxy> scripted = Ref<ScriptedProxy>::adopt(new ScriptedProxy);
    std::function<Ref<VovavAroziProxy>()> proxySource;
    std::unique_ptr<LegendFlow> flow;
};

TEST_F(LegendFlowTest, OnePartIsShownAndTheProgressRunsOutToOneHundred) {
    Ref<BaseNoun> active = activate(u"file:///one", u"one");
    relateMany(active.get(), "file", 2);
    relateMany(active.get(), "person", 1);
    Ref<BaseNoun> user = makeNoun<FileInstance>(u"file:///user", u"user");
    flow->setCurrentNoun(user.get());

    flow->onSignal1();
    EXPECT_TRUE(flow->busy());
    ASSERT_TRUE(dispatchUntil(kLegendDoneMessage));

    EXPECT_EQ(view.events, (Events{"clear", "combo one remember", "start 100",
                                   "first file:///one m=0 f=2:file0 p=1:person0", "hide"}));
    EXPECT_EQ(view.positions, (std::vector<int>{0, 10, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    EXPECT_EQ(view.pauses, std::vector<long>(10, 10));
    EXPECT_EQ(messages.windows(), (MessageList{kWindow, kWindow}));
    EXPECT_FALSE(flow->busy());
    EXPECT_EQ(flow->progress(), 0);
    EXPECT_EQ(flow->currentNoun(), nullptr) << "the user's noun is cleared at the end";
    ASSERT_NE(flow->shownNoun(), nullptr);
    EXPECT_EQ(flow->shownNoun()->getURL(), u"file:///one");
}

// The run-out goes on by steps the window thread is called back for, so it
// is free in between; a legend shown before the run-out ends keeps its own
// progress bar, which the old run-out neither moves nor hides.
TEST_F(LegendFlowTest, ALegendShownDuringTheRunOutKeepsItsProgressBar) {
    Ref<BaseNoun> first = activate(u"file:///one", u"one");
    relateMany(first.get(), "file", 2);
    view.holdSteps = true;
    flow->onSignal1();
    ASSERT_TRUE(dispatchUntil(kLegendDoneMessage));
    ASSERT_EQ(view.heldSteps.size(), 1u) << "the window waits for nothing meanwhile";
    EXPECT_EQ(flow->progress(), 0);

    Ref<BaseNoun> second = activate(u"file:///two", u"two");
    relateMany(second.get(), "person", 1);
    flow->onSignal1();
    ASSERT_TRUE(dispatchUntil(kLegendDataMessage));
    view.events.clear();
    view.positions.clear();
    const std::function<void()> oldStep = view.heldSteps.front();
    oldStep();
    EXPECT_EQ(view.events, Events{});
    EXPECT_EQ(view.positions, std::vector<int>{});

    view.holdSteps = false;
    ASSERT_TRUE(dispatchUntil(kLegendDoneMessage));
    EXPECT_EQ(view.events, Events{"hide"});
    EXPECT_EQ(view.positions.back(), 100);
}

// The window lets go of a further part once the next one replaces it; its
// nouns are destroyed beside the window thread, not on it.
TEST_F(LegendFlowTest, AShownPartIsLetGoOfOnceTheNextOneIsShown) {
    setPartSize(1);
    Ref<BaseNoun> active = activate(u"file:///many", u"many");
    relateMany(active.get(), "file", 3);
    std::vector<Ref<BaseNoun>> shown;
    view.onShow = [&] {
        const NounVector& nouns = flow->moreData().lists[kFileLegend].nouns();
        if (view.events.back().starts_with("more ") && !nouns.empty()) {
            shown.push_back(Ref<BaseNoun>::retain(nouns.front()));
        }
    };
    flow->onSignal1();
    ASSERT_TRUE(dispatchUntil(kLegendDoneMessage));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(vestrel::testing::eventually([&] { return shown[0]->referenceCount() == 1; }, 20s,
                                             vestrel::testing::Rest{10ms}))
        << "the first further part is still held";
    EXPECT_GT(shown[1]->referenceCount(), 1) << "the part on show was let go of";
}

// A big list that was cleared leaves free pages that only a walk of the
// whole heap gives back; it waits until the next legend's run-out ends.
TEST_F(LegendFlowTest, FreedPagesAreGivenBackWhenTheNextLegendHasRunOut) {
    HeapTrim::owe();
    Ref<BaseNoun> active = activate(u"file:///one", u"one");
    relateMany(active.get(), "file", 2);
    view.holdSteps = true;
    flow->onSignal1();
    ASSERT_TRUE(dispatchUntil(kLegendDoneMessage));
    EXPECT_TRUE(HeapTrim::owed()) << "given back before the legend was on screen";
    while (!view.heldSteps.empty()) {
        const std::function<void()> step = view.heldSteps.front();
        view.heldSteps.erase(view.heldSteps.begin());
        step();
    }
    EXPECT_EQ(view.events.back(), "hide");
    EXPECT_FALSE(HeapTrim::owed());
}

TEST_F(LegendFlowTest, TenFurtherPartsArriveInOrderAndTheProgressStopsAtEighty) {
    setPartSize(1);
    Ref<BaseNoun> active = activate(u"file:///many", u"many");
    relateMany(active.get(), "file", 11);

    flow->onSignal1();
    ASSERT_TRUE(dispatchUntil(kLegendDoneMessage));

    Events expected{"first file:///many m=0 f=1:file0 p=0"};
    for (int part = 1; part <= 10; ++part) {
        expected.push_back("more file:///many m=0 f=1:file" + std::to_string(part) + " p=0");
    }
    EXPECT_EQ(view.shown(), expected);
    EXPECT_EQ(view.positions, (std::vector<int>{0, 10, 20, 30, 40, 50, 60, 70, 80, 80, 90, 100}));
    EXPECT_EQ(view.events.back(), "hide");
}

TEST_F(LegendFlowTest, ASupersededSeekerStopsAndItsDataIsNeverShown) {
    // Its first part is handed over and waits for the window thread.
    const std::uint64_t first = startHeldFetch(u"file:///older", u"older");

    Ref<BaseNoun> newer = activate(u"file:///newer", u"newer");
    relateMany(newer.get(), "message", 3);
    flow->onSignal1();
    ASSERT_TRUE(gate.awaitWaiting(2));
    gate.open();
    ASSERT_TRUE(dispatchUntil(kLegendDoneMessage));
    ASSERT_TRUE(flow->waitForSeekers(20s));

    EXPECT_EQ(messages.postedBy(first), (MessageList{kLegendDataMessage}))
        << "the older seeker stops at its next part";
    EXPECT_EQ(view.shown(), (Events{"first file:///newer m=1:message0 f=0 p=0",
                                    "more file:///newer m=1:message1 f=0 p=0",
                                    "more file:///newer m=1:message2 f=0 p=0"}));
    EXPECT_FALSE(flow->busy());
}

TEST_F(LegendFlowTest, NotFollowingOnlyTheUsersNounIsShown) {
    setPartSize(1);
    flow->setFollowing(false);
    Ref<BaseNoun> mine = activate(u"file:///mine", u"mine");
    relateMany(mine.get(), "file", 2);
    Ref<BaseNoun> user = makeNoun<FileInstance>(u"file:///elsewhere/mine", u"mine");
    flow->setCurrentNoun(user.get());

    gate.hold();
    flow->onSignal1();
    ASSERT_TRUE(dispatchUntil(kLegendDataMessage));
    // The legend of the user's noun is on screen: a signal starts nothing.
    flow->onSignal1();
    gate.open();
    ASSERT_TRUE(dispatchUntil(kLegendDoneMessage));
    ASSERT_TRUE(flow->waitForSeekers(20s));
    EXPECT_EQ(count("getFullLegendData"), 1);
    EXPECT_EQ(view.events.front(), "combo mine remember") << "the panes are not cleared";
    EXPECT_EQ(view.shown(), (Events{"first file:///mine m=0 f=1:file0 p=0",
                                    "more file:///mine m=0 f=1:file1 p=0"}));
    EXPECT_EQ(flow->currentNoun(), nullptr);

    // Another noun while the user has none: the fetch runs, nothing of it
    // is shown and the legend on screen stays.
    view.events.clear();
    Ref<BaseNoun> other = activate(u"file:///other", u"other");
    relateMany(other.get(), "file", 2);
    flow->onSignal1();
    ASSERT_TRUE(flow->waitForSeekers(20s));
    handlePosted();
    EXPECT_TRUE(view.events.empty());
    EXPECT_EQ(messages.postedBy(lastSeeker()),
              (MessageList{kLegendDataMessage, kLegendDoneMessage}))
        << "its further part is dropped by the seeker";
    EXPECT_FALSE(flow->busy());
    {
        auto lock = flow->lock();
        EXPECT_EQ(flow->firstData().getActiveNoun()->getURL(), u"file:///mine");
    }

    // The user's noun named like the server's: shown.
    Ref<BaseNoun> named = makeNoun<FileInstance>(u"file:///elsewhere/other", u"other");
    flow->setCurrentNoun(named.get());
    flow->onSignal1();
    ASSERT_TRUE(dispatchUntil(kLegendDoneMessage));
    EXPECT_EQ(view.shown(), (Events{"first file:///other m=0 f=1:file0 p=0",
                                    "more file:///other m=0 f=1:file1 p=0"}));
}

// Following again shows at once the item that became active while it was
// paused: the desktop does not tell of it again while it stays active.
// With nothing passed over meanwhile, nothing is fetched.
TEST_F(LegendFlowTest, FollowingAgainShowsTheItemThatBecameActiveMeanwhile) {
    flow->setFollowing(false);
    flow->setFollowing(true);
    EXPECT_EQ(count("getFullLegendData"), 0) << "nothing was passed over";

    flow->setFollowing(false);
    Ref<BaseNoun> editor = activate(u"file:///editor", u"editor");
    relateMany(editor.get(), "file", 1);
    flow->onSignal1();
    ASSERT_TRUE(flow->waitForSeekers(20s));
    handlePosted();
    EXPECT_TRUE(view.shown().empty()) << "shown while not following";

    flow->setFollowing(true);
    ASSERT_TRUE(dispatchUntil(kLegendDoneMessage));
    EXPECT_EQ(count("getFullLegendData"), 2);
    EXPECT_EQ(view.shown(), (Events{"first file:///editor m=0 f=1:file0 p=0"}));
    ASSERT_NE(flow->shownNoun(), nullptr);
    EXPECT_EQ(flow->shownNoun()->getURL(), u"file:///editor");

    // Shown: pausing and following again fetches nothing more.
    flow->setFollowing(false);
    flow->setFollowing(true);
    ASSERT_TRUE(flow->waitForSeekers(20s));
    EXPECT_EQ(count("getFullLegendData"), 2);
}

// The parts posted so far by any seeker.
std::size_t partsPosted(const PostedMessages& messages) {
    const std::vector<testing::Posted> history = messages.history();
    return std::count_if(history.begin(), history.end(), [](const testing::Posted& posted) {
        return posted.message == kLegendDataMessage || posted.message == kLegendProgressMessage;
    });
}

TEST_F(LegendFlowTest, TheWindowShowsEachPartBeforeTheSeekerStoresTheNext) {
    // Only the window's take lets the seeker go on within the test's time.
    makeFlow(60s);
    setPartSize(1);
    Ref<BaseNoun> active = activate(u"file:///paced", u"paced");
    relateMany(active.get(), "file", 6);
    std::vector<std::size_t> postedWhileShown;
    view.onShow = [&] { postedWhileShown.push_back(partsPosted(messages)); };

    flow->onSignal1();
    const std::optional<testing::Posted> firstPart = messages.next();
    ASSERT_TRUE(firstPart);
    // The fetch may ask for further parts ahead of the one it hands over.
    EXPECT_TRUE(vestrel::testing::eventually([&] { return count("getMoreLegendData") >= 1; }, 20s,
                                             vestrel::testing::Rest{50ms}))
        << "the next part is fetched while the window shows the first";
    EXPECT_FALSE(messages.next(500ms)) << "nothing more while the window has not taken the part";
    flow->onLegendData(firstPart->wParam);
    ASSERT_TRUE(dispatchUntil(kLegendDoneMessage));

    EXPECT_EQ(postedWhileShown, (std::vector<std::size_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(view.shown().size(), 6u);
}

TEST_F(LegendFlowTest, ASeekerHandsOverItsPartsAheadOfTheWindowUpToTheLimit) {
    // Only the window's take lets the seeker go on within the test's time.
    makeFlow(60s, 3);
    setPartSize(1);
    Ref<BaseNoun> active = activate(u"file:///ahead", u"ahead");
    relateMany(active.get(), "file", 6);

    flow->onSignal1();
    ASSERT_TRUE(vestrel::testing::eventually([&] { return partsPosted(messages) == 3; }, 20s,
                                             vestrel::testing::Rest{10ms}))
        << "the fetch goes on while the window has taken nothing";
    EXPECT_FALSE(vestrel::testing::eventually([&] { return partsPosted(messages) > 3; }, 500ms,
                                              vestrel::testing::Rest{50ms}))
        << "no more than three parts wait for the window";
    ASSERT_TRUE(dispatchUntil(kLegendDoneMessage));
    EXPECT_EQ(
        view.shown(),
        (Events{"first file:///ahead m=0 f=1:file0 p=0", "more file:///ahead m=0 f=1:file1 p=0",
                "more file:///ahead m=0 f=1:file2 p=0", "more file:///ahead m=0 f=1:file3 p=0",
                "more file:///ahead m=0 f=1:file4 p=0", "more file:///ahead m=0 f=1:file5 p=0"}));
}

TEST_F(LegendFlowTest, ASeekerWaitingForTheWindowGoesOnWhenSupersededOrClosed) {
    makeFlow(60s);
    setPartSize(1);
    Ref<BaseNoun> older = activate(u"file:///older", u"older");
    relateMany(older.get(), "file", 3);
    flow->onSignal1();
    ASSERT_TRUE(messages.next()) << "the older seeker's first part, never taken";
    const std::uint64_t first = lastSeeker();

    Ref<BaseNoun> newer = activate(u"file:///newer", u"newer");
    relateMany(newer.get(), "file", 3);
    flow->onSignal1();
    ASSERT_TRUE(dispatchUntil(kLegendDoneMessage));
    ASSERT_TRUE(flow->waitForSeekers(20s)) << "the older seeker stopped without its part taken";
    EXPECT_EQ(messages.postedBy(first), (MessageList{kLegendDataMessage}));
    EXPECT_EQ(view.shown().size(), 3u);

    // A part nobody takes: closing ends the wait.
    flow->onSignal1();
    ASSERT_TRUE(messages.next());
    EXPECT_TRUE(flow->close(20s));
}

TEST_F(LegendFlowTest, AWindowThatTakesNoPartsDoesNotHoldUpTheFetch) {
    makeFlow(1ms);
    setPartSize(1);
    Ref<BaseNoun> active = activate(u"file:///busy", u"busy");
    relateMany(active.get(), "file", 4);

    flow->onSignal1();
    ASSERT_TRUE(flow->waitForSeekers(20s));
    handlePosted();

    EXPECT_EQ(
        view.shown(),
        (Events{"first file:///busy m=0 f=1:file0 p=0", "more file:///busy m=0 f=1:file1 p=0",
                "more file:///busy m=0 f=1:file2 p=0", "more file:///busy m=0 f=1:file3 p=0"}));
    EXPECT_EQ(view.events.back(), "hide");
}

TEST_F(LegendFlowTest, ClosingStopsRunningSeekersAtTheirNextPart) {
    startHeldFetch(u"file:///closing", u"closing");
    EXPECT_FALSE(flow->close(0ms)) << "the seeker is still in its pause";
    gate.open();
    ASSERT_TRUE(flow->waitForSeekers(20s));
    flow->onSignal1();
    ASSERT_TRUE(flow->waitForSeekers(20s));

    EXPECT_EQ(messages.history().size(), 1u) << "nothing is posted after closing";
    // The part shown, and those the fetch asked for ahead of it.
    EXPECT_GE(count("getMoreLegendData"), 1);
    EXPECT_LE(count("getMoreLegendData"), 1 + static_cast<int>(LegendPrefetch::kAhead));
    EXPECT_EQ(count("getFullLegendData"), 1) << "no seeker starts after closing";
}

// How a seeker's failure reaches the window: queued, shown on 1028, and
// busy until then.
struct SeekerFailure {
    const char* name;
    enum { kNotConnected, kServerFault, kOrdinaryError } source;
    const char* shown;
    std::size_t reportedAtOnce;
};

TEST_F(LegendFlowTest, ASeekersErrorIsQueuedAndShownOnItsMessage) {
    const SeekerFailure cases[] = {
        {"no connection", SeekerFailure::kNotConnected, "report Error_32828", 0},
        // The fetch's own error is reported at once; the wrapper would say
        // the same again.
        {"server fault", SeekerFailure::kServerFault, "report Error_32859 hidden", 1},
        {"ordinary error", SeekerFailure::kOrdinaryError, "report Error_32859", 1},
    };
    for (const SeekerFailure& failure : cases) {
        SCOPED_TRACE(failure.name);
        view.events.clear();
        view.reported.clear();
        reporter.ids.clear();
        switch (failure.source) {
        case SeekerFailure::kNotConnected:
            proxySource = [] { return Ref<VovavAroziProxy>(); };
            break;
        case SeekerFailure::kServerFault:
            proxySource = [this] { return Ref<VovavAroziProxy>::retain(proxy.get()); };
            scriptFault("VovavAroziRPCInterface.getFullLegendData", "errBroken");
            break;
        case SeekerFailure::kOrdinaryError:
            useScripted();
            scripted->failure =
                Ref<vestrel::BaseError>::retain(new vestrel::BaseError(u"orvane.test", u"errDisk"));
            scripted->failure->setSeverity(vestrel::kSeverityWarn);
            break;
        }
        flow->onSignal1();
        std::optional<testing::Posted> posted = messages.next();
        ASSERT_TRUE(posted);
        EXPECT_EQ(posted->message, kErrorQueuedMessage);
        EXPECT_TRUE(flow->busy()) << "busy until the error is shown";
        flow->onErrorQueued();
        EXPECT_FALSE(flow->busy());
        EXPECT_EQ(view.events, (Events{"clear", failure.shown}));
        ASSERT_TRUE(flow->waitForSeekers(20s));
        EXPECT_EQ(reporter.reportedIds().size(), failure.reportedAtOnce);
        if (failure.reportedAtOnce != 0) {
            ASSERT_EQ(view.reported.size(), 1u);
            EXPECT_NE(view.reported[0]->getPreviousError(), nullptr)
                << "the fetch's error is the cause";
        }
    }
}

// What the documents take as the active noun: the user's own noun wins
// over the shown legend's, which stands in once the user's is cleared.
TEST_F(LegendFlowTest, TheActiveNounIsTheUsersElseTheShownLegends) {
    EXPECT_EQ(flow->activeNoun(), nullptr) << "nothing shown, nothing chosen";
    Ref<BaseNoun> user = makeNoun<FileInstance>(u"file:///user", u"user");
    flow->setCurrentNoun(user.get());
    EXPECT_EQ(flow->activeNoun(), user.get());

    useScripted();
    Ref<BaseNoun> shown = makeNoun<FileInstance>(u"file:///shown", u"shown");
    scripted->part.setActiveNoun(shown.get());
    flow->onSignal1();
    ASSERT_TRUE(dispatchUntil(kLegendDoneMessage));
    ASSERT_EQ(flow->currentNoun(), nullptr);
    EXPECT_EQ(flow->activeNoun(), flow->shownNoun());
    ASSERT_NE(flow->activeNoun(), nullptr);
    EXPECT_EQ(flow->activeNoun()->getURL(), u"file:///shown");

    Ref<BaseNoun> chosen = makeNoun<FileInstance>(u"file:///chosen", u"chosen");
    flow->setCurrentNoun(chosen.get());
    EXPECT_EQ(flow->activeNoun(), chosen.get()) << "the user's noun wins over the shown one";
    flow->setCurrentNoun(nullptr);
    EXPECT_EQ(flow->activeNoun(), flow->shownNoun());
}

TEST_F(LegendFlowTest, QueuedErrorsAreShownOnePerMessageNewestFirst) {
    for (const char16_t* id : {u"errOne", u"errTwo", u"errThree"}) {
        flow->queueError(new vestrel::BaseError(u"orvane.test", id));
    }
    for (int message = 0; message < 4; ++message) {
        flow->onErrorQueued();
    }
    EXPECT_EQ(view.events, (Events{"report errThree", "report errTwo", "report errOne"}));
}

TEST_F(LegendFlowTest, AFirstPartOfANamelessNounClearsThePanesFirst) {
    useScripted();
    Ref<BaseNoun> nameless = makeNoun<FileInstance>(u"file:///nameless");
    scripted->part.setActiveNoun(nameless.get());
    view.paneError =
        Ref<vestrel::BaseError>::retain(new vestrel::BaseError(u"orvane.test", u"errPane"));

    flow->onSignal1();
    ASSERT_TRUE(dispatchUntil(kLegendDataMessage));
    EXPECT_EQ(view.events, (Events{"clear", "clear", "combo  remember", "start 100",
                                   "first file:///nameless m=0 f=0 p=0", "report errPane"}));
}

// Whether the shown legend is worth remembering in the recent-noun combo.
struct RelatedCase {
    const char* name;
    bool active;
    float levels[3];
    std::int32_t counts[3];
    const char16_t* firstRelated;
    bool expected;
};

TEST_F(LegendFlowTest, HasRelatedNounsWeighsLevelsCountsAndTheActiveNounItself) {
    const RelatedCase cases[] = {
        {"all levels 0, many nouns", true, {0, 0, 0}, {5, 3, 2}, u"x", false},
        {"several related nouns", true, {0.2f, 0, 0}, {0, 2, 0}, u"x", true},
        {"only the active noun itself", true, {0, 0.1f, 0}, {0, 1, 0}, u"active", false},
        {"one other noun", true, {0, 0, 0.1f}, {0, 0, 1}, u"someone", true},
        {"levels without nouns", true, {0.1f, 0, 0}, {0, 0, 0}, nullptr, true},
        {"no active noun", false, {0.1f, 0, 0}, {1, 0, 0}, u"x", false},
    };
    useScripted();
    Ref<BaseNoun> active = makeNoun<FileInstance>(u"file:///active", u"active");
    for (const RelatedCase& related : cases) {
        SCOPED_TRACE(related.name);
        LegendData part;
        part.setActiveNoun(related.active ? active.get() : nullptr);
        for (int i = 0; i < 3; ++i) {
            const bool holdsFirst = related.counts[i] != 0 && related.firstRelated != nullptr;
            fillList(part.lists[i], related.levels[i], related.counts[i],
                     holdsFirst ? std::initializer_list<const char16_t*>{related.firstRelated}
                                : std::initializer_list<const char16_t*>{});
        }
        scripted->part = part;
        flow->onSignal1();
        ASSERT_TRUE(dispatchUntil(kLegendDoneMessage));
        EXPECT_EQ(flow->hasRelatedNouns(), related.expected);
    }
}

TEST_F(LegendFlowTest, AReconnectUnderARunningSeekerEndsItsFetchCleanly) {
    control("reset", "({s:(),s:i})", "Agents", "LegendPartSize", 1);
    testing::FakeConnectionHost host;
    ServerConnection connection(host, serverUrl(), u"/nonexistent/res/");
    connection.setObserver(flow->observer());
    proxySource = [&connection] { return Ref<VovavAroziProxy>::retain(connection.proxy().get()); };
    connection.onServerSignal(1);
    ASSERT_EQ(connection.connectToServer(), nullptr);
    for (const int kind : {2, 3, 4}) {
        connection.onServerSignal(kind);
    }
    EXPECT_FALSE(flow->busy()) << "only kind 1 starts a fetch, and only once connected";
    Ref<BaseNoun> active = activate(u"file:///reconnect", u"reconnect");
    relateMany(active.get(), "file", 3);

    gate.hold();
    connection.onServerSignal(1);
    EXPECT_TRUE(flow->busy());
    ASSERT_TRUE(gate.awaitWaiting(1));
    EXPECT_EQ(connection.onServerUp(0x1234, 0x4321), 0);
    gate.open();
    ASSERT_TRUE(flow->waitForSeekers(20s));
    handlePosted();
    // The old connection is gone: the fetch ends with an error that its
    // report already showed.
    EXPECT_EQ(view.shown(), (Events{"first file:///reconnect m=0 f=1:file0 p=0"}));
    EXPECT_EQ(view.events.back(), "report Error_32859 hidden");
    EXPECT_EQ(reporter.reportedIds().size(), 1u);

    view.events.clear();
    connection.onServerSignal(1);
    ASSERT_TRUE(dispatchUntil(kLegendDoneMessage));
    EXPECT_EQ(view.shown(), (Events{"first file:///reconnect m=0 f=1:file0 p=0",
                                    "more file:///reconnect m=0 f=1:file1 p=0",
                                    "more file:///reconnect m=0 f=1:file2 p=0"}));
}

} // namespace
} // namespace orvane::app
