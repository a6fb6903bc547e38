#include "orvane/mailweir/MessageSync.h"

#include "orvane/mailweir/MAPIManager.h"
#include "orvane/mailweir/MapiPropertyHelpers.h"
#include "support/CrawlCoreFixture.h"

#include <vestrel/NounUrl.h>

namespace orvane::testing {
namespace {

using namespace platform::mapi;

// The Inbox is crawled, Sent Items is not.
class MessageSyncTest : public CrawlCoreFixture {
protected:
    void SetUp() override {
        CrawlCoreFixture::SetUp();
        chooseFolders(*proxy_, {u"Mailbox/Inbox"});
        ASSERT_EQ(Mailweir::initMAPI(), nullptr);
        ASSERT_EQ(Mailweir::startSession(), nullptr);
        ASSERT_EQ(Mailweir::applyTrollFolders(), nullptr);
    }
    static std::u16string urlOf(const Bytes& id) {
        return vestrel::makeMessageUrl(entryIdToHex(static_cast<ULONG>(id.size()), id.data()));
    }
};

TEST_F(MessageSyncTest, RemovalsArePositionsInTheGivenUrls) {
    const Bytes goneId = inbox_->addMessage("Gone").entryId();
    inbox_->removeMessage(goneId);
    const std::vector<std::u16string> urls = {
        u"smtp:ann%40example.org", // not a message: passed over, but keeps its place
        urlOf(inbox_->addMessage("Plans").entryId()),
        urlOf(goneId),
        urlOf(sent_->addMessage("Sent").entryId()),
        urlOf(inbox_->addMessage("Minutes").entryId()),
    };
    std::vector<std::size_t> removals{99};
    ASSERT_EQ(MessageSync::syncMail(urls, removals), nullptr);
    EXPECT_EQ(removals, (std::vector<std::size_t>{2, 3}));
    EXPECT_EQ(proxy_->subjects(), (std::vector<std::u16string>{u"Plans", u"Minutes"}));
}

} // namespace
} // namespace orvane::testing
