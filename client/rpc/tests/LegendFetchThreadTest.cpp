// Legend fetches on several threads and the window thread's active-noun
// changes share one proxy; the owner may let go of it while they run.

#include "CountingCatcher.h"
#include "RecordingProcessor.h"
#include "ServerTestSupport.h"
#include "StandInProxyFixture.h"
#include "orvane/model/FileInstance.h"
#include "orvane/model/Project.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace orvane {
namespace {

using testing::makeNoun;
using vestrel::Ref;

class LegendFetchThreadTest : public testing::StandInProxyFixture {};

TEST_F(LegendFetchThreadTest, FourFetchesAndActiveNounChangesShareOneProxy) {
    Ref<BaseNoun> first = makeNoun<FileInstance>(u"file:///first", u"first");
    Ref<BaseNoun> second = makeNoun<FileInstance>(u"file:///second", u"second");
    relateMany(first.get(), "file", 3);
    relateMany(second.get(), "message", 2);
    std::atomic<int> failures{0};
    std::vector<std::thread> seekers;
    for (int t = 0; t < 4; ++t) {
        // Each seeker holds the proxy, as a seeker thread does.
        seekers.emplace_back([shared = Ref<VovavAroziProxy>::retain(proxy.get()), &failures] {
            vestrel::ReleasePool pool;
            for (int i = 0; i < 10; ++i) {
                testing::RecordingProcessor processor;
                if (shared->getFullLegendData(&processor) != nullptr || processor.calls.empty() ||
                    processor.calls.back() != "finish") {
                    ++failures;
                }
                pool.drain();
            }
        });
    }
    for (int i = 0; i < 20; ++i) {
        BaseNoun* answer = nullptr;
        EXPECT_EQ(proxy->setActiveNoun(i % 2 ? first.get() : second.get(), answer), nullptr);
        pool.drain();
    }
    // The owner lets go while the seekers may still be fetching.
    proxy.reset();
    for (std::thread& seeker : seekers) {
        seeker.join();
    }
    EXPECT_EQ(failures.load(), 0);
}

// The window thread keeps changing the project it made active while seekers
// show it in their legends: they read a copy of their own.
TEST_F(LegendFetchThreadTest, SeekersShowTheActiveProjectWhileItsOwnerChangesIt) {
    Ref<Project> project = testing::makePlanProject();
    BaseNoun* answer = nullptr;
    ASSERT_EQ(proxy->setActiveNoun(project.get(), answer), nullptr);
    std::atomic<int> failures{0};
    std::vector<std::thread> seekers;
    for (int t = 0; t < 2; ++t) {
        seekers.emplace_back([shared = Ref<VovavAroziProxy>::retain(proxy.get()), &failures] {
            vestrel::ReleasePool pool;
            for (int i = 0; i < 10; ++i) {
                testing::RecordingProcessor processor;
                if (shared->getFullLegendData(&processor) != nullptr || !processor.firstActive ||
                    processor.firstActive->getName() != u"Plan project") {
                    ++failures;
                }
                pool.drain();
            }
        });
    }
    for (int i = 0; i < 200; ++i) {
        project->setName(u"Plan project " + std::u16string(1, u'a' + i % 26));
        project->setStringProperty("Note", u"note");
    }
    for (std::thread& seeker : seekers) {
        seeker.join();
    }
    EXPECT_EQ(failures.load(), 0);
}

// An owner that lets go without detaching leaves its catcher to the last
// holder, here a seeker thread: it is removed from the server, released and
// deleted there, once.
TEST_F(LegendFetchThreadTest, TheLastHolderRemovesTheCatcherOfAProxyItsOwnerLetGo) {
    int released = 0;
    bool destroyed = false;
    Ref<VovavAroziRPCProxy> owned = Ref<VovavAroziRPCProxy>::adopt(new VovavAroziRPCProxy);
    owned->setSignalCatcher(new testing::CountingCatcher(released, destroyed));
    ASSERT_EQ(owned->attachToInterface(serverUrl().c_str()), nullptr);
    std::atomic<bool> ownerGone{false};
    std::thread seeker([shared = Ref<VovavAroziProxy>::retain(owned.get()), &ownerGone]() mutable {
        vestrel::ReleasePool pool;
        while (!ownerGone) {
            testing::RecordingProcessor processor;
            shared->getFullLegendData(&processor);
            pool.drain();
        }
        shared.reset();
    });
    owned.reset();
    ownerGone = true;
    seeker.join();
    EXPECT_EQ(released, 1);
    EXPECT_TRUE(destroyed);
    const std::vector<std::string> methods = loggedMethods();
    EXPECT_EQ(
        std::count(methods.begin(), methods.end(), "VovavAroziRPCInterface.removeSignalCatcher"),
        1);
}

} // namespace
} // namespace orvane
