// The frame's connection over a scripted server link: what it does around
// attaching and detaching, where the answers of a real server do not matter.

#include "FakeConnectionHost.h"
#include "orvane/app/ServerConnection.h"

#include <gtest/gtest.h>
#include <orvane/model/VovavAroziSignalCatcher.h>
#include <string>
#include <vector>

namespace orvane::app {
namespace {

using Events = std::vector<std::string>;

struct KindCounter : VovavAroziObserver {
    std::vector<int> kinds;
    void onSignal(int kind) override { kinds.push_back(kind); }
};

// What the scripted links did, in order, named by the link's number.
struct LinkScript {
    Events events;
    int made = 0;
    // New errors sit in the thread's release pool; none is dropped here.
    vestrel::BaseError* attachError = nullptr;
    vestrel::BaseError* detachError = nullptr;
    // The servers the links stood for; the plain interface answers with no
    // agents, so no wizard runs.
    std::vector<vestrel::Ref<VovavAroziProxy>> servers;
};

class ScriptedLink : public ServerLink {
public:
    ScriptedLink(LinkScript& script, testing::FakeConnectionHost& host)
        : script_(script), host_(host), name_(std::to_string(++script.made)) {
        script_.servers.push_back(server_);
    }
    ~ScriptedLink() override { script_.events.push_back("gone " + name_); }
    vestrel::Ref<VovavAroziProxy> server() const override { return server_; }
    vestrel::BaseError* attach(const std::string& url) override {
        script_.events.push_back("attach " + name_ + " " + url + " after " +
                                 std::to_string(host_.pauses.size()) + " pause(s)" +
                                 (server_->getSignalCatcher() ? " with catcher" : ""));
        return script_.attachError;
    }
    vestrel::BaseError* detach() override {
        script_.events.push_back("detach " + name_);
        return script_.detachError;
    }

private:
    LinkScript& script_;
    testing::FakeConnectionHost& host_;
    std::string name_;
    vestrel::Ref<VovavAroziProxy> server_ =
        vestrel::Ref<VovavAroziProxy>::adopt(new VovavAroziProxy);
};

class ServerConnectionScriptedTest : public ::testing::Test {
protected:
    void SetUp() override { connection.setObserver(observer.get()); }

    bool reported(const std::u16string& id) const {
        for (const auto& error : host.reported) {
            if (error->getId() == id) {
                return true;
            }
        }
        return false;
    }

    testing::FakeConnectionHost host;
    LinkScript script;
    vestrel::Ref<KindCounter> observer = vestrel::Ref<KindCounter>::adopt(new KindCounter);
    ServerConnection connection{host, "http://server/RPC", u"/nonexistent/res/",
                                [this] { return std::make_unique<ScriptedLink>(script, host); }};
};

TEST_F(ServerConnectionScriptedTest, EachConnectionAttachesANewLinkWithItsCatcherAfterThePause) {
    ASSERT_EQ(connection.connectToServer(), nullptr);
    EXPECT_EQ(connection.proxy().get(), script.servers.at(0).get());
    connection.onServerUp(0x1234, 0x4321);
    EXPECT_EQ(connection.proxy().get(), script.servers.at(1).get());

    EXPECT_EQ(script.events,
              (Events{"attach 1 http://server/RPC after 1 pause(s) with catcher", "detach 1",
                      "gone 1", "attach 2 http://server/RPC after 2 pause(s) with catcher"}));
    connection.onServerSignal(3);
    EXPECT_EQ(observer->kinds, (std::vector<int>{3}));
}

TEST_F(ServerConnectionScriptedTest, AFailedAttachGivesItsCauseAndKeepsNeitherLinkNorObserver) {
    script.attachError = new vestrel::BaseError(u"", u"no");
    const int references = observer->referenceCount();

    vestrel::BaseError* error = connection.connectToServer();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getId(), u"Error_32828");
    EXPECT_EQ(error->getPreviousError(), script.attachError);
    EXPECT_FALSE(connection.proxy());
    EXPECT_EQ(script.events.back(), "gone 1");
    EXPECT_EQ(observer->referenceCount(), references);
    EXPECT_EQ(script.servers.at(0)->referenceCount(), 1) << "only the script holds the server";
}

TEST_F(ServerConnectionScriptedTest, AFailedDetachIsReportedAndTheServerIsLetGoAnyway) {
    ASSERT_EQ(connection.connectToServer(), nullptr);
    script.detachError = new vestrel::BaseError(u"", u"x");

    connection.disconnectFromServer();
    EXPECT_TRUE(reported(u"Error_32848"));
    EXPECT_FALSE(connection.proxy());
    EXPECT_EQ(script.events.back(), "gone 1");
    EXPECT_EQ(script.servers.at(0)->referenceCount(), 1) << "only the script holds the server";
    connection.onServerSignal(1);
    EXPECT_TRUE(observer->kinds.empty());
}

// The server did not take the connection: it is tried again, quietly and
// without the pause, until it does; then the frame comes up as after the
// server's announcement, and no further try is made.
TEST_F(ServerConnectionScriptedTest, AFailedConnectionIsTriedAgainUntilTheServerTakesIt) {
    script.attachError = new vestrel::BaseError(u"", u"refused");
    ASSERT_NE(connection.connectToServer(), nullptr);
    EXPECT_EQ(host.reconnectsScheduled, 1);
    connection.reconnect();
    EXPECT_EQ(host.reconnectsScheduled, 2) << "failed again, tried again later";
    EXPECT_FALSE(reported(u"Error_32828")) << "a failed try is not reported once more";
    EXPECT_EQ(host.events, Events{});

    script.attachError = nullptr;
    connection.reconnect();
    ASSERT_TRUE(connection.proxy());
    EXPECT_EQ(connection.proxy().get(), script.servers.at(2).get());
    EXPECT_EQ(host.events, Events{"ready"});
    EXPECT_EQ(host.pauses.size(), 1u) << "only the first connection pauses";
    EXPECT_EQ(host.reconnectsScheduled, 2);
    connection.reconnect();
    EXPECT_EQ(script.made, 3) << "connected: nothing more is tried";
    connection.onServerSignal(1);
    EXPECT_EQ(observer->kinds, (std::vector<int>{1}));
}

// The server's logs said why it would not serve, so the attach was left at
// once, with that reason as its cause; once the server announces itself,
// the reason is past and the connection is made.
TEST_F(ServerConnectionScriptedTest, TheServersAnnouncementEndsWhatItsLogsSaidKeptItFromServing) {
    host.downReason = u"cannot serve: java.net.BindException: Address already in use";
    vestrel::BaseError* error = connection.connectToServer();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getId(), u"Error_32828");
    ASSERT_NE(error->getPreviousError(), nullptr) << "the error's details name the cause";
    EXPECT_EQ(error->getPreviousError()->getMessageWithSolution(), host.downReason);
    connection.reconnect();
    EXPECT_FALSE(connection.proxy());
    EXPECT_EQ(script.made, 1) << "still down: nothing is tried";
    EXPECT_EQ(host.reconnectsScheduled, 2) << "but the next try is planned";

    connection.onServerUp(0x1234, 0x4321);
    ASSERT_TRUE(connection.proxy());
    EXPECT_GE(host.problemsPast, 1);
    EXPECT_EQ(host.events, Events{"ready"});
    EXPECT_FALSE(reported(u"Error_32828"));
}

} // namespace
} // namespace orvane::app
