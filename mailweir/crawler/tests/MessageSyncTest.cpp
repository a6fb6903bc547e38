#include "orvane/mailweir/MessageSync.h"

#include "orvane/mailweir/MAPIManager.h"
#include "orvane/mailweir/MAPIMessage.h"
#include "orvane/mailweir/MailweirError.h"
#include "orvane/mailweir/MapiPropertyHelpers.h"
#include "orvane/mailweir/UnstoredMail.h"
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
    vestrel::DateTime inboxTime() {
        return decodeFolderRecords(proxy_->property(u"TrollFolders")).at(0).date;
    }
    static vestrel::DateTime localDate(std::int64_t seconds) {
        vestrel::DateTime date;
        EXPECT_EQ(fileTimeToLocalDate(fileTimeFromUnixSeconds(seconds), date), nullptr);
        return date;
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

TEST_F(MessageSyncTest, AMessageTheServerCannotStoreWaitsAndItsFolderTimeStaysBeforeIt) {
    const std::u16string early = urlOf(inbox_->addMessage("Early", 1700000000).entryId());
    const std::u16string late = urlOf(inbox_->addMessage("Late", 1700000100).entryId());
    std::vector<std::size_t> removals;
    proxy_->failAddWith(new vestrel::BaseError(u"orvane.standin", u"errStoreFailed"));
    ASSERT_EQ(MessageSync::syncMail({early}, removals), nullptr);
    EXPECT_TRUE(removals.empty()) << "a message not stored is not for the server to drop";
    EXPECT_EQ(UnstoredMail::instance().urls(), std::vector<std::u16string>{early});

    // The server stores again: the later message is stored, yet the time stays before the
    // earlier one, which still waits.
    proxy_->failAddWith(nullptr);
    ASSERT_EQ(MessageSync::syncMail({late}, removals), nullptr);
    EXPECT_EQ(proxy_->subjects(), std::vector<std::u16string>{u"Late"});
    EXPECT_LT(inboxTime(), localDate(1700000000));

    // The next new-mail sync offers it again, without any new notification.
    ASSERT_EQ(Mailweir::initSyncNewMail(), nullptr);
    ASSERT_EQ(Mailweir::syncNewMail(), nullptr);
    ASSERT_EQ(proxy_->synced().size(), 1u);
    EXPECT_EQ(proxy_->synced()[0], std::vector<std::u16string>{early});
    ASSERT_EQ(MessageSync::syncMail(proxy_->synced()[0], removals), nullptr);
    EXPECT_EQ(proxy_->subjects(), (std::vector<std::u16string>{u"Late", u"Early"}));
    EXPECT_EQ(UnstoredMail::instance().size(), 0u);
    EXPECT_EQ(inboxTime(), localDate(1700000000));
}

TEST_F(MessageSyncTest, WhileTheServerCannotStoreOneWaitingMessageIsTriedAndNewOnesOnce) {
    std::vector<std::u16string> waiting;
    for (int i = 0; i < 3; ++i) {
        waiting.push_back(urlOf(inbox_->addMessage("Waiting", 1700000000 + i).entryId()));
    }
    std::vector<std::size_t> removals;
    proxy_->failAddWith(new vestrel::BaseError(u"orvane.standin", u"errStoreFailed"));
    ASSERT_EQ(MessageSync::syncMail(waiting, removals), nullptr);
    ASSERT_EQ(UnstoredMail::instance().size(), 3u);
    const int tried = proxy_->addCalls();
    std::vector<std::u16string> again = waiting;
    again.push_back(urlOf(inbox_->addMessage("New", 1700000500).entryId()));
    ASSERT_EQ(MessageSync::syncMail(again, removals), nullptr);
    EXPECT_EQ(proxy_->addCalls(), tried + 2) << "the first waiting message and the new one";
    EXPECT_EQ(UnstoredMail::instance().size(), 4u);
    // A waiting message that is gone meanwhile leaves the list and the server.
    inbox_->removeMessage(inbox_->messages().front()->entryId());
    proxy_->failAddWith(nullptr);
    ASSERT_EQ(MessageSync::syncMail(again, removals), nullptr);
    EXPECT_EQ(removals, std::vector<std::size_t>{0});
    EXPECT_EQ(UnstoredMail::instance().size(), 0u);
    EXPECT_EQ(proxy_->subjects().size(), 3u);
}

TEST_F(MessageSyncTest, AMessageFromTheFutureLeavesItsFolderTimeAtThePresent) {
    const std::u16string future = urlOf(inbox_->addMessage("Future", 4070908800).entryId()); // 2099
    std::vector<std::size_t> removals;
    vestrel::DateTime before;
    before.setToNow();
    ASSERT_EQ(MessageSync::syncMail({future}, removals), nullptr);
    vestrel::DateTime after;
    after.setToNow();
    EXPECT_LT(inboxTime(), after);
    EXPECT_FALSE(inboxTime() < secondBefore(before));
}

} // namespace
} // namespace orvane::testing
