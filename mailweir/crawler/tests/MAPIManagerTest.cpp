#include "orvane/mailweir/MAPIManager.h"

#include "orvane/mailweir/CrawlClock.h"
#include "orvane/mailweir/FolderIterator.h"
#include "orvane/mailweir/MAPIFolder.h"
#include "orvane/mailweir/MAPIFolderList.h"
#include "orvane/mailweir/MAPIMessage.h"
#include "orvane/mailweir/MAPIMessageStore.h"
#include "orvane/mailweir/MailweirError.h"
#include "support/CrawlerFixture.h"

#include <orvane/platform/mapi/IMAPISession.h>
#include <orvane/platform/mapi/IUnknown.h>
#include <orvane/platform/mapi/MapiRef.h>

namespace orvane::testing {
namespace {

using namespace platform::mapi;

class MAPIManagerTest : public CrawlerFixture {
protected:
    // "Multi": an archive without receive folder, the public folders and a
    // second mailbox, in that table order.
    void addMultiProfile() {
        mapi::memory::MemoryProfile& multi = provider_->addProfile("Multi");
        multi.addStore("Archive").topOfStore().addFolder("2019");
        multi.addStore("Public Folders").topOfStore().addFolder("Company");
        addMailbox(multi, "Mailbox 2");
    }
};

std::vector<std::u16string> storeNames(const std::vector<MAPIMessageStore*>& stores) {
    std::vector<std::u16string> names;
    for (const MAPIMessageStore* store : stores) {
        names.push_back(store->getName());
    }
    return names;
}

TEST_F(MAPIManagerTest, PublicFoldersAreSkippedAndTheReceivingMailboxComesFirst) {
    addMultiProfile();
    MAPIManager& manager = logOn(u"Multi");
    EXPECT_EQ(storeNames(manager.stores().allStores()),
              (std::vector<std::u16string>{u"Archive", u"Mailbox 2"}));
    EXPECT_EQ(storeNames(manager.stores().openStores()),
              (std::vector<std::u16string>{u"Mailbox 2", u"Archive"}));

    std::vector<FolderRecord> defaults;
    ASSERT_EQ(manager.collectTrollFolderRecords(defaults), nullptr);
    ASSERT_EQ(defaults.size(), 2u);
    EXPECT_EQ(defaults[0].path, u"Mailbox 2/Inbox");
    EXPECT_EQ(defaults[1].path, u"Mailbox 2/Sent Items");
    EXPECT_EQ(manager.findFolderByPath(u"Public Folders/Company"), nullptr);
}

TEST_F(MAPIManagerTest, AStoreThatFailsToOpenIsWarnedAboutAndLeftOut) {
    addMultiProfile();
    provider_->faults()->fail("IMAPISession::OpenMsgStore", MAPI_E_LOGON_FAILED, "Archive");
    MAPIManager& manager = logOn(u"Multi");
    EXPECT_EQ(storeNames(manager.stores().openStores()),
              (std::vector<std::u16string>{u"Mailbox 2"}));
    EXPECT_EQ(log_.count(u"Error Adding message store: Archive"), 1);
    EXPECT_EQ(manager.findFolderByPath(u"Archive/2019"), nullptr);
    std::u16string roots;
    ASSERT_EQ(manager.getFolderRecords(u"", roots), nullptr);
    EXPECT_EQ(decodeFolderRecords(roots).size(), 1u);

    // Each open attempt warns once more; a store that opens again comes back.
    ASSERT_EQ(manager.reopenStores(), nullptr);
    EXPECT_EQ(log_.count(u"Error Adding message store: Archive"), 2);
    provider_->faults()->clear();
    ASSERT_EQ(manager.reopenStores(), nullptr);
    EXPECT_EQ(storeNames(manager.stores().openStores()),
              (std::vector<std::u16string>{u"Mailbox 2", u"Archive"}));
}

TEST_F(MAPIManagerTest, FolderRecordsOfTheTopLevelAndOfAFolder) {
    inbox_->addFolder("Projects").addFolder("2024");
    MAPIManager& manager = logOn();
    std::u16string text;
    ASSERT_EQ(manager.getFolderRecords(u"", text), nullptr);
    std::vector<FolderRecord> roots = decodeFolderRecords(text);
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots[0].path, u"Mailbox");
    EXPECT_EQ(roots[0].name, u"Mailbox");
    EXPECT_EQ(roots[0].entryIdHex,
              entryIdToHex(static_cast<ULONG>(mailbox_->topOfStore().entryId().size()),
                           mailbox_->topOfStore().entryId().data()));

    ASSERT_EQ(manager.getFolderRecords(roots[0].entryIdHex, text), nullptr);
    std::vector<std::u16string> children;
    for (const FolderRecord& record : decodeFolderRecords(text)) {
        children.push_back(record.path);
    }
    EXPECT_EQ(children, (std::vector<std::u16string>{u"Mailbox/Inbox", u"Mailbox/Sent Items"}));

    MAPIFolder* leaf = manager.findFolderByPath(u"Mailbox/Inbox/Projects/2024");
    ASSERT_NE(leaf, nullptr);
    ASSERT_EQ(manager.getFolderRecords(leaf->getEntryIdHex(), text), nullptr);
    EXPECT_EQ(text, u"");

    // No open store at all: the encoding of an empty list.
    provider_->faults()->fail("IMAPISession::OpenMsgStore", MAPI_E_LOGON_FAILED);
    manager.closeStores();
    ASSERT_EQ(manager.reopenStores(), nullptr);
    ASSERT_EQ(manager.getFolderRecords(u"", text), nullptr);
    EXPECT_EQ(text, u"\\");
}

TEST_F(MAPIManagerTest, OpenEntryFallsBackToTheStores) {
    MemoryMessage& message = inbox_->addMessage("Hello");
    MAPIManager& manager = logOn();
    provider_->faults()->fail("IMAPISession::OpenEntry", MAPI_E_UNKNOWN_ENTRYID);
    MapiRef<IUnknown> object;
    Bytes id = message.entryId();
    ASSERT_EQ(manager.openEntry(static_cast<ULONG>(id.size()), id.data(), object.out()), nullptr);
    EXPECT_TRUE(object);

    provider_->faults()->fail("IMsgStore::OpenEntry", MAPI_E_NOT_FOUND);
    vestrel::BaseError* error =
        manager.openEntry(static_cast<ULONG>(id.size()), id.data(), object.out());
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getId(), u"errBadMessageStoreEntry");
    EXPECT_EQ(error->getParameters().findConst(u"MapiObjectName").getString(), u"Mailbox");
    EXPECT_FALSE(object);
}

TEST_F(MAPIManagerTest, FolderMarksAndTimesSurviveTheEndOfASession) {
    addMailbox(*profile_, "Second");
    MAPIManager& manager = logOn();
    MAPIFolder* inbox = manager.findFolderByPath(u"Mailbox/Inbox");
    ASSERT_NE(inbox, nullptr);
    inbox->crawlFlag = true;
    inbox->newestTime = vestrel::DateTime(2024, 5, 1, 12, 0, 0);
    const auto order = manager.stores().openStores();

    manager.closeStores();
    MAPISessionManager::logoff();
    MAPIManager* none = nullptr;
    EXPECT_EQ(MAPIManager::getInstance(none)->getId(), u"errNotLoggedIn");
    ASSERT_EQ(MAPISessionManager::logon(), nullptr);
    MAPIManager* again = nullptr;
    ASSERT_EQ(MAPIManager::getInstance(again), nullptr);
    EXPECT_EQ(again, &manager);
    ASSERT_EQ(manager.reopenStores(), nullptr);
    EXPECT_EQ(manager.stores().openStores(), order);
    EXPECT_EQ(manager.findFolderByPath(u"Mailbox/Inbox"), inbox);
    EXPECT_TRUE(inbox->crawlFlag);
    EXPECT_EQ(inbox->newestTime, vestrel::DateTime(2024, 5, 1, 12, 0, 0));
    // The folder still reads once the stores are open again.
    inbox_->addMessage("After");
    crawl(*inbox);
    EXPECT_EQ(proxy_->subjects(), std::vector<std::u16string>{u"After"});
}

TEST_F(MAPIManagerTest, AFailedStoreListBuildLogsOffAndLeavesNoManager) {
    provider_->faults()->fail("IMAPISession::GetMsgStoresTable", MAPI_E_CALL_FAILED);
    ASSERT_EQ(MAPISessionManager::initialize(u""), nullptr);
    ASSERT_EQ(MAPISessionManager::logon(), nullptr);
    MAPIManager* manager = nullptr;
    vestrel::BaseError* error = MAPIManager::getInstance(manager);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getId(), u"errBadMessageStore");
    EXPECT_EQ(manager, nullptr);
    IMAPISession* session = nullptr;
    MAPISessionManager::getSession(session);
    EXPECT_EQ(session, nullptr);
}

// Folder lists ------------------------------------------------------------

TEST_F(MAPIManagerTest, TheWalkLeavesOutNonMailTreesAndDeletedItems) {
    MemoryFolder& top = mailbox_->topOfStore();
    // Sent Items deep and late, the receive folder not first in the tree.
    MemoryFolder& projects = top.addFolder("Projects");
    projects.addFolder("2024");
    for (const char* kind :
         {"IPF.Appointment", "IPF.Contact", "IPF.Journal", "IPF.StickyNote", "IPF.Task"}) {
        top.addFolder(kind, kind).addFolder("Mail below");
    }
    deleted_->addFolder("Old");
    top.addFolder("Dup");
    top.addFolder("Dup").addMessage("second dup");
    top.addFolder("IPF.Tasks lookalike", "IPF.Tasks");
    MAPIManager& manager = logOn();
    const MAPIFolderList& list = manager.stores().openStores()[0]->folders();
    EXPECT_EQ(paths(list), (std::vector<std::u16string>{
                               u"Mailbox/Inbox", u"Mailbox/Sent Items", u"Mailbox",
                               u"Mailbox/Projects", u"Mailbox/Projects/2024", u"Mailbox/Dup",
                               u"Mailbox/Dup", u"Mailbox/IPF.Tasks lookalike"}));
    // Of two folders with one path the first is found.
    EXPECT_EQ(manager.findFolderByPath(u"Mailbox/Dup"), list.folders()[5]);
    EXPECT_EQ(list.folders()[4]->getParentEntryIdHex(), list.folders()[3]->getEntryIdHex());
    Bytes id = top.folders()[3]->entryId(); // Projects
    EXPECT_EQ(manager.findFolderByEntryId(static_cast<ULONG>(id.size()), id.data()),
              list.folders()[3]);
}

TEST_F(MAPIManagerTest, WithoutReceiveFolderSentItemsComesFirst) {
    MemoryStore& store = provider_->addProfile("Sent only").addStore("Outbound");
    store.topOfStore().addFolder("Drafts");
    store.setSentItems(store.topOfStore().addFolder("Sent Items"));
    MAPIManager& manager = logOn(u"Sent only");
    EXPECT_EQ(
        paths(manager.stores().openStores()[0]->folders()),
        (std::vector<std::u16string>{u"Outbound/Sent Items", u"Outbound", u"Outbound/Drafts"}));
}

TEST_F(MAPIManagerTest, AFolderThatCannotBeWalkedIsDroppedAndTheWalkGoesOn) {
    MemoryFolder& broken = mailbox_->topOfStore().addFolder("Broken");
    broken.addFolder("Below broken");
    mailbox_->topOfStore().addFolder("Fine");
    provider_->faults()->fail("IMAPIProp::OpenProperty", MAPI_E_NO_ACCESS, "Broken");
    MAPIManager& manager = logOn();
    EXPECT_EQ(paths(manager.stores().openStores()[0]->folders()),
              (std::vector<std::u16string>{u"Mailbox/Inbox", u"Mailbox/Sent Items", u"Mailbox",
                                           u"Mailbox/Broken", u"Mailbox/Fine"}));
    EXPECT_EQ(log_.count(u"** Error adding folder: Broken"), 1);
}

// Contents ------------------------------------------------------------------

TEST_F(MAPIManagerTest, ContentsAreReadNewestFirstInBatchesOfAHundred) {
    for (int i = 0; i < 250; ++i) {
        inbox_->addMessage("m" + std::to_string(i), 1000000000 + i * 60);
    }
    MAPIManager& manager = logOn();
    MAPIFolder& inbox = *manager.findFolderByPath(u"Mailbox/Inbox");
    ASSERT_EQ(inbox.openContents(false), nullptr);
    EXPECT_EQ(inbox.totalRows, 250u);
    std::vector<std::size_t> after;
    while (inbox.hasMoreMessages()) {
        ASSERT_EQ(inbox.addMoreMessages(), nullptr);
        after.push_back(proxy_->mails().size());
    }
    EXPECT_EQ(after, (std::vector<std::size_t>{100, 200, 250}));
    std::vector<std::u16string> subjects = proxy_->subjects();
    EXPECT_EQ(subjects.front(), u"m249");
    EXPECT_EQ(subjects.back(), u"m0");
    EXPECT_TRUE(inbox.newestChanged);
    vestrel::DateTime newest;
    ASSERT_EQ(fileTimeToLocalDate(fileTimeFromUnixSeconds(1000000000 + 249 * 60), newest), nullptr);
    EXPECT_EQ(inbox.newestTime, newest);
}

TEST_F(MAPIManagerTest, OnlyMailLikeClassesAreCrawled) {
    struct Case {
        const char* messageClass;
        bool crawled;
    };
    const Case cases[] = {{"IPM.Note", true},
                          {"IPM.Schedule.Meeting.Request", true},
                          {"REPORT.IPM.Note.NDR", true},
                          {"IPC.Sync", false},
                          {"REPORT.Other", false},
                          {"Custom.IPM", false}};
    for (const Case& c : cases) {
        inbox_->addMessage(c.messageClass)
            .props()
            .set(PR_MESSAGE_CLASS_A, std::string(c.messageClass));
    }
    MAPIManager& manager = logOn();
    crawl(*manager.findFolderByPath(u"Mailbox/Inbox"));
    std::vector<std::u16string> subjects = proxy_->subjects();
    for (const Case& c : cases) {
        EXPECT_EQ(std::count(subjects.begin(), subjects.end(), wide(c.messageClass)),
                  c.crawled ? 1 : 0)
            << c.messageClass;
    }
    EXPECT_TRUE(isIPMClass(u"ipm.note"));
    EXPECT_TRUE(isIPMClass(u"IPM"));
    EXPECT_FALSE(isIPMClass(u"REPORT.IPM.Note"));
    EXPECT_FALSE(isIPMClass(u"IP"));
}

TEST_F(MAPIManagerTest, AQuietCrawlReadsOnlyWhatCameAfterTheStoredTime) {
    for (int i = 0; i < 300; ++i) {
        inbox_->addMessage("m" + std::to_string(i), 1000000000 + i * 60);
    }
    MAPIManager& manager = logOn();
    MAPIFolder& inbox = *manager.findFolderByPath(u"Mailbox/Inbox");
    // Newer than the stored time: m250 to m299, and nothing older is added again.
    ASSERT_EQ(fileTimeToLocalDate(fileTimeFromUnixSeconds(1000000000 + 249 * 60), inbox.sinceTime),
              nullptr);
    crawl(inbox, true);
    std::vector<std::u16string> subjects = proxy_->subjects();
    ASSERT_EQ(subjects.size(), 50u);
    EXPECT_EQ(subjects.front(), u"m299");
    EXPECT_EQ(subjects.back(), u"m250");
    EXPECT_FALSE(inbox.hasMoreMessages());

    // Read unsorted, the store still leaves out what is not newer.
    provider_->faults()->fail("IMAPITable::SortTable", MAPI_E_TOO_COMPLEX, "contents:Inbox");
    crawl(inbox, true);
    EXPECT_EQ(proxy_->mails().size(), 100u);
    EXPECT_EQ(log_.count(u"Unable to sort table in descending order"), 1);

    // With nothing newer, nothing is read.
    ASSERT_EQ(fileTimeToLocalDate(fileTimeFromUnixSeconds(1000000000 + 299 * 60), inbox.sinceTime),
              nullptr);
    crawl(inbox, true);
    EXPECT_EQ(proxy_->mails().size(), 100u);
}

TEST_F(MAPIManagerTest, ATableThatReturnsNoRowsEndsTheFolder) {
    inbox_->addMessage("only");
    MAPIManager& manager = logOn();
    MAPIFolder& inbox = *manager.findFolderByPath(u"Mailbox/Inbox");
    ASSERT_EQ(inbox.openContents(false), nullptr);
    inbox.remainingRows += 5; // the table counted rows it does not give
    ASSERT_EQ(inbox.addMoreMessages(), nullptr);
    ASSERT_TRUE(inbox.hasMoreMessages());
    ASSERT_EQ(inbox.addMoreMessages(), nullptr);
    EXPECT_FALSE(inbox.hasMoreMessages());
    EXPECT_EQ(log_.count(u"Returned zero results with rows remaining, aborting."), 1);
}

TEST_F(MAPIManagerTest, ARowWithoutCreationTimeIsSkippedAndReported) {
    inbox_->addMessage("dated", 1000000100);
    inbox_->addMessage("undated", 1000000000).props().remove(PR_CREATION_TIME);
    MAPIManager& manager = logOn();
    MAPIFolder& inbox = *manager.findFolderByPath(u"Mailbox/Inbox");
    ASSERT_EQ(inbox.openContents(false), nullptr);
    vestrel::BaseError* error = inbox.addMoreMessages();
    ASSERT_NE(error, nullptr); // the last row (the oldest) had no time
    EXPECT_EQ(error->getId(), u"errLimitedTrollCreationDate");
    EXPECT_EQ(proxy_->subjects(), std::vector<std::u16string>{u"dated"});
}

TEST_F(MAPIManagerTest, SamplingCrawlsFiveMessagesAndEstimatesTheRest) {
    for (int i = 0; i < 25; ++i) {
        inbox_->addMessage("m" + std::to_string(i), 1000000000 + i);
    }
    std::uint32_t now = 5000;
    setTickCountSource([&now] {
        now += 10; // every reading of the clock moves it on 10 ms
        return now;
    });
    MAPIManager& manager = logOn();
    MAPIFolder& inbox = *manager.findFolderByPath(u"Mailbox/Inbox");
    ASSERT_EQ(inbox.openContents(false), nullptr);
    ASSERT_EQ(inbox.sampleTime(), nullptr);
    setTickCountSource(nullptr);
    EXPECT_EQ(proxy_->mails().size(), 5u);
    EXPECT_EQ(inbox.remainingRows, 20u);
    // 10 ms for five messages, twenty left.
    EXPECT_EQ(inbox.estimateMs, 40);
}

TEST_F(MAPIManagerTest, TheIteratorWalksMarkedFoldersStoreByStore) {
    addMailbox(*profile_, "Second");
    MAPIManager& manager = logOn();
    FolderIterator* raw = nullptr;
    ASSERT_EQ(manager.createFolderIterator(raw), nullptr);
    std::unique_ptr<FolderIterator> iterator(raw);
    MAPIFolder* folder = nullptr;
    EXPECT_EQ(iterator->next(folder)->getId(), u"errMustResetIterator");
    EXPECT_EQ(folder, nullptr);

    manager.findFolderByPath(u"Second/Inbox")->crawlFlag = true;
    manager.findFolderByPath(u"Mailbox/Sent Items")->crawlFlag = true;
    manager.findFolderByPath(u"Mailbox/Inbox")->crawlFlag = true;
    ASSERT_EQ(iterator->reset(), nullptr);
    std::vector<std::u16string> walked;
    while (iterator->hasMore()) {
        ASSERT_EQ(iterator->next(folder), nullptr);
        walked.push_back(folder->getPath());
    }
    // Each store holding a receive folder goes to the front as it is met.
    EXPECT_EQ(walked, (std::vector<std::u16string>{u"Second/Inbox", u"Mailbox/Inbox",
                                                   u"Mailbox/Sent Items"}));
    vestrel::BaseError* error = iterator->next(folder);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getId(), u"errNoMoreFolder");
    EXPECT_EQ(error->getSeverity(), vestrel::kSeverityImplement);
    EXPECT_EQ(log_.countStarting(u"-- "), 1);

    manager.clearCrawlFlags();
    ASSERT_EQ(iterator->reset(), nullptr);
    EXPECT_FALSE(iterator->hasMore());
}

} // namespace
} // namespace orvane::testing
