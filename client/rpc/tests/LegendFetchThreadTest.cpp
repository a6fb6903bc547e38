// Legend fetches on several threads and the window thread's active-noun
// changes share one proxy; the owner may let go of it while they run.

#include "RecordingProcessor.h"
#include "ServerTestSupport.h"
#include "StandInProxyFixture.h"
#include "orvane/FileInstance.h"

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

} // namespace
} // namespace orvane
