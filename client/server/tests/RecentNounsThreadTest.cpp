#include "orvane/server/VovavAroziProxy.h"
#include "vestrel/Ref.h"
#include "vestrel/ReleasePool.h"
#include "vestrel/TextEncoding.h"

#include <gtest/gtest.h>
#include <set>
#include <thread>

namespace orvane {
namespace {

using vestrel::Ref;

// Legend fetches move their active noun into the list while the window
// thread adds and removes nouns: the list stays whole and bounded.
TEST(RecentNounsThreadTest, ConcurrentChangesKeepTheListConsistent) {
    Ref<VovavAroziProxy> proxy = Ref<VovavAroziProxy>::adopt(new VovavAroziProxy);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&proxy, t] {
            vestrel::ReleasePool pool;
            for (int i = 0; i < 200; ++i) {
                const std::u16string url =
                    vestrel::fromNarrow("u" + std::to_string((i * 7 + t) % 13), 0);
                Ref<BaseNoun> noun = Ref<BaseNoun>::adopt(new BaseNoun);
                noun->setURL(url);
                switch (i % 4) {
                case 0:
                    proxy->setCurrentNoun(noun.get());
                    break;
                case 1:
                    proxy->addRecentNoun(noun.get());
                    break;
                case 2:
                    proxy->removeRecentNoun(noun.get());
                    break;
                default: {
                    NounVector copy;
                    proxy->getRecentNouns(copy);
                    BaseNoun::releaseAll(copy);
                }
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    proxy->setCurrentNoun(nullptr);
    NounVector nouns;
    proxy->getRecentNouns(nouns);
    EXPECT_LE(nouns.size(), static_cast<std::size_t>(VovavAroziProxy::kMaxRecentNouns));
    std::set<std::u16string> urls;
    for (BaseNoun* noun : nouns) {
        EXPECT_TRUE(urls.insert(noun->getURL()).second) << "listed twice";
        EXPECT_EQ(noun->referenceCount(), 2);
    }
    BaseNoun::releaseAll(nouns);
}

} // namespace
} // namespace orvane
