// A batch's messages opened side by side, the next batch's read and opened
// while one is handed over, and every message handed over one by one in the
// folder's order, each with its own nouns.

#include "orvane/mailweir/MAPIFolder.h"
#include "orvane/mailweir/MAPIManager.h"
#include "orvane/mailweir/MAPIMessage.h"
#include "orvane/mailweir/MapiPropertyHelpers.h"
#include "orvane/mailweir/PersonCache.h"
#include "orvane/mailweir/UnstoredMail.h"
#include "support/CrawlerFixture.h"

#include <gtest/gtest.h>
#include <vestrel/NounUrl.h>

namespace orvane::testing {
namespace {

using namespace platform::mapi;

// Three batches: the second and third are opened ahead.
constexpr int kMessages = 250;
constexpr std::int64_t kFirstTime = 1000000000;

class BatchOpeningTest : public CrawlerFixture {
protected:
    // m0 to m249, a minute apart, each from a sender of its own, to a reader
    // of its own and to one team address every message names its own way.
    void addBatch() {
        for (int i = 0; i < kMessages; ++i) {
            const std::string n = std::to_string(i);
            MemoryMessage& message = inbox_->addMessage("m" + n, kFirstTime + i * 60);
            message.setSender("Sender " + n, "SMTP", "sender" + n + "@example.com");
            message.addRecipient("Reader " + n, "SMTP", "reader" + n + "@example.com");
            message.addRecipient("Team " + n, "SMTP", "team@example.com");
            urls_.push_back(vestrel::makeMessageUrl(entryIdToHex(
                static_cast<mapi::ULONG>(message.entryId().size()), message.entryId().data())));
        }
    }

    // With the crawl's person cache, so that the messages share the team.
    MAPIFolder& openInbox() {
        PersonCache::acquire();
        MAPIFolder& inbox = *logOn().findFolderByPath(u"Mailbox/Inbox");
        EXPECT_EQ(inbox.openContents(false), nullptr);
        return inbox;
    }

    std::vector<std::u16string> urls_;
};

TEST_F(BatchOpeningTest, EachMessageOfABatchGetsItsOwnNounsAndIsHandedOverInOrder) {
    addBatch();
    MAPIFolder& inbox = openInbox();
    std::vector<std::size_t> handedOver;
    while (inbox.hasMoreMessages()) {
        ASSERT_EQ(inbox.addMoreMessages(), nullptr);
        handedOver.push_back(proxy_->mails().size());
    }
    EXPECT_EQ(handedOver, (std::vector<std::size_t>{100, 200, 250}));

    const std::vector<RecordedMail> mails = proxy_->mails();
    ASSERT_EQ(mails.size(), static_cast<std::size_t>(kMessages));
    for (int k = 0; k < kMessages; ++k) {
        const std::u16string n = wide(std::to_string(kMessages - 1 - k));
        const RecordedMail& mail = mails[k];
        EXPECT_EQ(mail.get("Name"), u"m" + n);
        ASSERT_TRUE(mail.sender.has_value()) << k;
        EXPECT_EQ(mail.sender->email, u"sender" + n + u"@example.com");
        EXPECT_EQ(mail.sender->name, u"Sender " + n);
        ASSERT_EQ(mail.recipients.size(), 2u) << k;
        EXPECT_EQ(mail.recipients[0].email, u"reader" + n + u"@example.com");
        // The person all of them name goes over by the name the message
        // handed over gave, not by one of a message opened beside it.
        EXPECT_EQ(mail.recipients[1].email, u"team@example.com");
        EXPECT_EQ(mail.recipients[1].name, u"Team " + n);
    }
    EXPECT_FALSE(inbox.hasMoreMessages());
    vestrel::DateTime newest;
    ASSERT_EQ(
        fileTimeToLocalDate(fileTimeFromUnixSeconds(kFirstTime + (kMessages - 1) * 60), newest),
        nullptr);
    EXPECT_EQ(inbox.newestTime, newest);
}

TEST_F(BatchOpeningTest, AMessageThatFailsInABatchOpenedAheadFailsAlone) {
    addBatch();
    UnstoredMail::instance().clear();
    // In the batches opened ahead, m120 cannot be opened (its recipients
    // cannot be read) and m30 is opened but the server cannot store it.
    provider_->faults()->fail("IMessage::GetRecipientTable", MAPI_E_NO_ACCESS, "m120");
    proxy_->failAddOf(u"m30", new vestrel::BaseError(u"orvane.standin", u"errStoreFailed"));
    MAPIFolder& inbox = openInbox();
    while (inbox.hasMoreMessages()) {
        inbox.addMoreMessages();
    }

    std::vector<std::u16string> expected;
    for (int i = kMessages - 1; i >= 0; --i) {
        if (i != 120 && i != 30) {
            expected.push_back(u"m" + wide(std::to_string(i)));
        }
    }
    EXPECT_EQ(proxy_->subjects(), expected);
    EXPECT_EQ(UnstoredMail::instance().urls(), std::vector<std::u16string>{urls_[30]});
    for (const RecordedMail& mail : proxy_->mails()) {
        const std::u16string n = mail.get("Name").substr(1);
        ASSERT_TRUE(mail.sender.has_value());
        EXPECT_EQ(mail.sender->email, u"sender" + n + u"@example.com");
        EXPECT_EQ(mail.get("URL"), urls_[std::stoi(vestrel::toNarrow(n, vestrel::kEncodingUtf8))]);
    }
    EXPECT_FALSE(inbox.hasMoreMessages());
    UnstoredMail::instance().clear();
}

} // namespace
} // namespace orvane::testing
