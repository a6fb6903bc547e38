#include "orvane/mailweir/FolderItems.h"

#include "orvane/mailweir/EntryIdUrls.h"
#include "orvane/mailweir/MailweirError.h"
#include "support/CrawlerFixture.h"

namespace orvane::testing {
namespace {

using namespace platform::mapi;

class FolderItemsTest : public CrawlerFixture {
protected:
    // A folder of 250 messages, three batches' worth, in table order.
    void SetUp() override {
        CrawlerFixture::SetUp();
        MemoryFolder& big = inbox_->addFolder("Big");
        for (int i = 0; i < 250; ++i) {
            ids_.push_back(big.addMessage("Bulk " + std::to_string(i), 1600000000 + i).entryId());
        }
        bigId_ = big.entryId();
        logOn();
    }

    std::vector<Bytes> ids_;
    Bytes bigId_;
};

TEST_F(FolderItemsTest, EveryRowKeepsItsPlaceAcrossBatchesAndAnUnreadableOneStaysEmpty) {
    FaultRule unreadable;
    unreadable.call = "IMAPIProp::GetProps";
    unreadable.object = "Bulk 150";
    unreadable.propTag = PR_ENTRYID;
    provider_->faults()->add(unreadable);

    FolderItems items;
    ASSERT_EQ(items.open(bigId_, u"test"), nullptr);
    EXPECT_EQ(items.count(), 250u);
    std::vector<std::u16string> urls;
    ASSERT_EQ(items.messageUrls(urls), nullptr);
    ASSERT_EQ(urls.size(), 250u);
    for (std::size_t i = 0; i < urls.size(); ++i) {
        if (i == 150) {
            EXPECT_TRUE(urls[i].empty());
            continue;
        }
        EXPECT_EQ(entryIdFromUrl(urls[i]), ids_[i]) << "row " << i;
    }
}

TEST_F(FolderItemsTest, AFailedBatchOrAnUnknownFolderIsAnError) {
    FaultRule second;
    second.call = "IMAPITable::QueryRows";
    second.object = "contents:Big";
    second.skip = 1;
    provider_->faults()->add(second);
    FolderItems items;
    ASSERT_EQ(items.open(bigId_, u"test"), nullptr);
    std::vector<std::u16string> urls;
    vestrel::BaseError* failed = items.messageUrls(urls);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->getId(), u"errBadMessageTableQuery");
    EXPECT_TRUE(urls.empty());

    vestrel::BaseError* unknown = FolderItems().open(Bytes{0x00, 0xFF}, u"getContainerItems");
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->getId(), u"errBadRootFolderEntryID");
}

} // namespace
} // namespace orvane::testing
