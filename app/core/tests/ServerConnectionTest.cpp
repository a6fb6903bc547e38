// The frame's connection against the stand-in server: connecting, the
// server-ready broadcast, signals, the setup wizard and the active noun.

#include "orvane/app/ServerConnection.h"

#include "FakeConnectionHost.h"
#include "StandInProxyFixture.h"

#include <algorithm>
#include <orvane/model/FileInstance.h>
#include <orvane/model/Person.h>
#include <orvane/model/VovavAroziSignalCatcher.h>
#include <vestrel/PropertyValue.h>

namespace orvane::app {
namespace {

using Events = std::vector<std::string>;

struct KindCounter : VovavAroziObserver {
    std::vector<int> kinds;
    void onSignal(int kind) override { kinds.push_back(kind); }
};

class ServerConnectionTest : public orvane::testing::StandInProxyFixture {
protected:
    void SetUp() override {
        StandInProxyFixture::SetUp();
        connection.setObserver(observer.get());
    }
    // No e-mail agent: setup counts as complete.
    void seedWithoutAgents() { control("reset", "({s:()})", "Agents"); }
    void seedTwoAgents(bool secondComplete) {
        control("reset", "({s:({s:s,s:s}{s:s,s:s,s:{s:b}})})", "Agents", "URL", "agent:outlook",
                "Kind", "email", "URL", "agent:second", "Kind", "email", "Properties",
                "TrollComplete", secondComplete);
    }
    long count(const std::string& method) {
        const std::vector<std::string> methods = loggedMethods();
        return std::count(methods.begin(), methods.end(), "VovavAroziRPCInterface." + method);
    }
    bool hasEvent(const std::string& event) const {
        return std::find(host.events.begin(), host.events.end(), event) != host.events.end();
    }

    testing::FakeConnectionHost host;
    vestrel::Ref<KindCounter> observer = vestrel::Ref<KindCounter>::adopt(new KindCounter);
    ServerConnection connection{host, serverUrl(), u"/nonexistent/res/"};
};

TEST_F(ServerConnectionTest, ConnectRegistersACatcherThatDispatchesToTheObserver) {
    seedWithoutAgents();
    connection.onServerSignal(1);
    EXPECT_TRUE(observer->kinds.empty()) << "a signal before connecting does nothing";

    ASSERT_EQ(connection.connectToServer(), nullptr);
    ASSERT_TRUE(connection.proxy());
    EXPECT_EQ(host.pauses, (std::vector<long>{1000}));
    EXPECT_EQ(count("registerSignalCatcher"), 1);
    VovavAroziSignalCatcher* catcher = connection.proxy()->getSignalCatcher();
    ASSERT_NE(catcher, nullptr);
    EXPECT_EQ(catcher->getAgentName(), u"com.vestrel.xmlrpc.FlarepostThrower");
    EXPECT_TRUE(host.events.empty()) << "no wizard without e-mail agents";

    for (const int kind : {1, 2, 3, 4}) {
        connection.onServerSignal(kind);
    }
    EXPECT_EQ(observer->kinds, (std::vector<int>{1, 2, 3, 4}));

    connection.disconnectFromServer();
    EXPECT_FALSE(connection.proxy());
    EXPECT_EQ(count("removeSignalCatcher"), 1);
    connection.onServerSignal(1);
    EXPECT_EQ(observer->kinds.size(), 4u);
}

TEST_F(ServerConnectionTest, AFailedAttachGivesTheConnectErrorAndLeavesNoProxy) {
    ServerConnection unreachable(host, "http://127.0.0.1:1/XMLRPC/RPC", u"");
    unreachable.setObserver(observer.get());
    const int references = observer->referenceCount();
    vestrel::BaseError* error = unreachable.connectToServer();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getId(), u"Error_32828");
    EXPECT_NE(error->getPreviousError(), nullptr);
    EXPECT_FALSE(unreachable.proxy());
    // The discarded catcher let go of the observer.
    unreachable.onServerSignal(1);
    EXPECT_TRUE(observer->kinds.empty());
    EXPECT_EQ(observer->referenceCount(), references);
}

TEST_F(ServerConnectionTest, TheBroadcastReplacesTheConnectionOnlyWhenItIsTheServers) {
    seedWithoutAgents();
    ASSERT_EQ(connection.connectToServer(), nullptr);
    const vestrel::Ref<VovavAroziProxy> first = connection.proxy();

    for (const auto& [wParam, lParam] : {std::pair{0x1234ull, 0x4320ll}, {0x1235ull, 0x4321ll}}) {
        EXPECT_EQ(connection.onServerUp(wParam, lParam), 0);
    }
    EXPECT_EQ(connection.proxy().get(), first.get());
    EXPECT_EQ(count("registerSignalCatcher"), 1);
    EXPECT_TRUE(host.events.empty());

    EXPECT_EQ(connection.onServerUp(0x1234, 0x4321), 0);
    EXPECT_NE(connection.proxy().get(), first.get());
    EXPECT_EQ(count("removeSignalCatcher"), 1);
    EXPECT_EQ(count("registerSignalCatcher"), 2);
    EXPECT_EQ(host.events, (Events{"ready"}));
    connection.onServerSignal(1);
    EXPECT_EQ(observer->kinds, (std::vector<int>{1})) << "the new catcher dispatches once";
}

TEST_F(ServerConnectionTest, ABroadcastThatCannotConnectReportsAfterAPause) {
    ServerConnection unreachable(host, "http://127.0.0.1:1/XMLRPC/RPC", u"");
    unreachable.onServerUp(0x1234, 0x4321);
    EXPECT_EQ(host.events, (Events{"ready"}));
    EXPECT_EQ(host.pauses, (std::vector<long>{1000, 1000}));
    ASSERT_EQ(host.reported.size(), 1u);
    EXPECT_EQ(host.reported[0]->getId(), u"Error_32828");
}

TEST_F(ServerConnectionTest, SetupCountsAsCompleteWhenAnyAgentFinishedItsCrawl) {
    seedTwoAgents(true);
    ASSERT_EQ(connection.connectToServer(), nullptr);
    EXPECT_TRUE(connection.isSetupComplete());
    EXPECT_FALSE(hasEvent("wizard run"));
}

TEST_F(ServerConnectionTest, TheWizardRunsOnceAndItsOutcomeIsStored) {
    seedTwoAgents(false);
    ASSERT_EQ(connection.connectToServer(), nullptr);
    EXPECT_EQ(host.events, (Events{"wizard prepare", "wizard create", "wizard proxy", "wizard run",
                                   "wizard restore", "show"}));
    EXPECT_EQ(host.pauses, (std::vector<long>{1000, 1000}));
    vestrel::PropertyValue stored;
    ASSERT_EQ(proxy->getAgentProperty(u"agent:outlook", u"SetupCompletedSuccessfully", stored),
              nullptr);
    EXPECT_TRUE(stored.getBool());

    host.events.clear();
    connection.onServerUp(0x1234, 0x4321);
    EXPECT_EQ(host.events, (Events{"ready"})) << "no second wizard in this process";
}

// The server is announced again while the user answers the wizard: the
// wizard gets the new connection, and the frame shows only after it.
TEST_F(ServerConnectionTest, ABroadcastWhileTheWizardRunsLeavesTheFrameHidden) {
    seedTwoAgents(false);
    host.whileWizardRuns = [this] {
        host.whileWizardRuns = nullptr;
        connection.onServerUp(0x1234, 0x4321);
    };
    connection.onServerUp(0x1234, 0x4321);
    EXPECT_EQ(host.events, (Events{"wizard prepare", "wizard create", "wizard proxy", "wizard run",
                                   "wizard proxy", "wizard restore", "show", "ready"}));
}

TEST_F(ServerConnectionTest, CancellingTheWizardEndsTheProgram) {
    seedTwoAgents(false);
    host.cancelWizard = true;
    vestrel::BaseError* error = connection.connectToServer();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getId(), u"onSUWcancel");
    EXPECT_FALSE(hasEvent("show"));
    vestrel::PropertyValue stored;
    stored.setBool(true);
    ASSERT_EQ(proxy->getAgentProperty(u"agent:outlook", u"SetupCompletedSuccessfully", stored),
              nullptr);
    EXPECT_FALSE(stored.getBool());

    // The same cancel after a broadcast closes the frame.
    ServerConnection later(host, serverUrl(), u"");
    host.events.clear();
    later.onServerUp(0x1234, 0x4321);
    EXPECT_EQ(host.events.back(), "close");
    EXPECT_FALSE(hasEvent("ready"));
}

TEST_F(ServerConnectionTest, WithoutAProxyNoWizardWithSetupPages) {
    EXPECT_FALSE(connection.isSetupComplete());
    EXPECT_FALSE(connection.runSetupWizard(true));
    EXPECT_TRUE(host.events.empty());
}

TEST_F(ServerConnectionTest, ActivatingANounTellsTheServerAndTheFrame) {
    auto noun = vestrel::Ref<BaseNoun>::adopt(new FileInstance);
    noun->setURL(u"file:///active");
    noun->setName(u"active");

    EXPECT_FALSE(connection.activateNoun(noun.get(), true));
    ASSERT_EQ(host.reported.size(), 1u);
    EXPECT_EQ(host.reported[0]->getId(), u"Error_32828");
    EXPECT_EQ(count("setActiveNoun"), 0);

    seedWithoutAgents();
    ASSERT_EQ(connection.connectToServer(), nullptr);
    EXPECT_TRUE(connection.activateNoun(noun.get(), true));
    EXPECT_EQ(host.events, (Events{"current active", "combo"}));
    EXPECT_EQ(count("setActiveNoun"), 1);

    scriptFault("VovavAroziRPCInterface.setActiveNoun", "broken");
    host.events.clear();
    EXPECT_FALSE(connection.activateNoun(noun.get(), true));
    EXPECT_EQ(host.events, (Events{"current active"})) << "the noun is current nevertheless";
    EXPECT_EQ(host.reported.back()->getId(), u"Error_32824");

    // The server refuses an item it cannot keep: starting again would not
    // help, and the user is not told to.
    auto unnamed = vestrel::Ref<BaseNoun>::adopt(new FileInstance);
    EXPECT_FALSE(connection.activateNoun(unnamed.get(), true));
    EXPECT_EQ(host.reported.back()->getId(), u"Error_32867");
    std::u16string solution;
    EXPECT_EQ(host.reported.back()->getMessage(solution).find(u"restart"), std::u16string::npos);
}

TEST_F(ServerConnectionTest, ATypedNameShowsTheItemFoundOrSaysHowToFindIt) {
    seedWithoutAgents();
    auto alice = vestrel::Ref<Person>::adopt(new Person);
    alice->setURL(u"mailto:alice@example.org");
    alice->setName(u"Alice Example");
    alice->setEmailAddress(u"alice@example.org");
    ASSERT_EQ(proxy->addNoun(alice.get(), false), nullptr);
    ASSERT_EQ(connection.connectToServer(), nullptr);

    struct Case {
        const char16_t* typed;
        Events events;
        const char16_t* reportedId;
    };
    const Case cases[] = {
        {u"alice example", {"current alice example", "current Alice Example", "combo"}, nullptr},
        {u"ALICE@example.org",
         {"current ALICE@example.org", "current Alice Example", "combo"},
         nullptr},
        {u"Bob", {"current Bob"}, u"Error_32865"},
        // Enter on an empty box: an item nothing is known of, without an error.
        {u"", {"current ", "combo"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed)));
        host.events.clear();
        host.reported.clear();
        auto typed = vestrel::Ref<Person>::adopt(new Person);
        typed->setName(c.typed);
        EXPECT_EQ(connection.activateNoun(typed.get(), true), c.reportedId == nullptr);
        EXPECT_EQ(host.events, c.events);
        if (c.reportedId == nullptr) {
            EXPECT_TRUE(host.reported.empty());
            continue;
        }
        ASSERT_EQ(host.reported.size(), 1u);
        std::u16string solution;
        EXPECT_EQ(host.reported[0]->getId(), c.reportedId);
        EXPECT_EQ(host.reported[0]->getMessage(solution),
                  u"Orvane has gathered nothing named \"" + std::u16string(c.typed) + u"\".");
        EXPECT_NE(solution.find(u"e-mail address"), std::u16string::npos) << "never empty";
    }
}

} // namespace
} // namespace orvane::app
