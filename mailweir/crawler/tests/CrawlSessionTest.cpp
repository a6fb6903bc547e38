#include "orvane/mailweir/Mailweir.h"
#include "support/CrawlCoreFixture.h"

#include <functional>
#include <thread>

namespace orvane::testing {
namespace {

// An agent that runs an action on the first status it hears.
class FirstStatusAgent : public CrawlStatusReceiver {
public:
    explicit FirstStatusAgent(std::function<void()> action) : action_(std::move(action)) {}
    std::int32_t updateStatus(const CrawlStatus&) override {
        if (action_) {
            std::exchange(action_, nullptr)();
        }
        return 1;
    }

private:
    std::function<void()> action_;
};

using CrawlSessionTest = CrawlCoreFixture;

// The last MAPI user leaves on another thread while a crawl step reads its
// batch: the manager and its folders go only once the step is done.
TEST_F(CrawlSessionTest, MapiEndsAfterTheRunningStepAndTheNextStepFindsNothing) {
    for (int i = 0; i < 250; ++i) {
        inbox_->addMessage("m" + std::to_string(i), 1000000000 + i);
    }
    chooseFolders(*proxy_, {u"Mailbox/Inbox"});
    ASSERT_EQ(Mailweir::initMAPI(), nullptr);
    ASSERT_EQ(Mailweir::initTroll(false), nullptr);
    const std::size_t sampled = proxy_->mails().size();

    std::thread ender;
    FirstStatusAgent agent([&] { ender = std::thread([] { Mailweir::deinitMAPI(); }); });
    bool more = false;
    ASSERT_EQ(Mailweir::addMoreMessages(&agent, more), nullptr);
    EXPECT_TRUE(more);
    ender.join();
    EXPECT_EQ(proxy_->mails().size(), sampled + 100);
    EXPECT_EQ(Mailweir::userCount(), 0);

    ASSERT_EQ(Mailweir::addMoreMessages(&agent, more), nullptr);
    EXPECT_FALSE(more);
}

} // namespace
} // namespace orvane::testing
