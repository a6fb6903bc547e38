#include "orvane/mailweir/NewMailSync.h"

#include "orvane/mailweir/Mailweir.h"
#include "orvane/mailweir/MapiPropertyHelpers.h"
#include "orvane/mailweir/UnstoredMail.h"
#include "support/CrawlCoreFixture.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <set>
#include <thread>
#include <vestrel/NounUrl.h>

namespace orvane::testing {
namespace {

using namespace platform::mapi;

class NewMailSyncTest : public CrawlCoreFixture {
protected:
    // MAPI started, the session open and the folders marked.
    MAPIManager& start(const std::vector<std::u16string>& marked) {
        EXPECT_EQ(Mailweir::initMAPI(), nullptr);
        EXPECT_EQ(Mailweir::startSession(), nullptr);
        MAPIManager* manager = nullptr;
        EXPECT_EQ(MAPIManager::getInstance(manager), nullptr);
        for (const std::u16string& path : marked) {
            manager->findFolderByPath(path)->crawlFlag = true;
        }
        return *manager;
    }

    static std::u16string urlOf(const Bytes& id) {
        return vestrel::makeMessageUrl(entryIdToHex(static_cast<ULONG>(id.size()), id.data()));
    }

    void created(MemoryStore& store, MemoryFolder& folder, const Bytes& id) {
        store.notify(fnevObjectCreated, MAPI_MESSAGE, id, folder.entryId());
    }
};

TEST_F(NewMailSyncTest, OneSinkPerStoreWithMarkedFoldersInIdentifierOrder) {
    MemoryStore& second = addMailbox(*profile_, "Second");
    MemoryStore& unmarked = addMailbox(*profile_, "Unmarked");
    // A longer identifier sorts after the shorter, whatever its bytes.
    second.props().set(PR_ENTRYID, Bytes{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09});
    start({u"Mailbox/Inbox", u"Mailbox/Sent Items", u"Second/Inbox"});
    NewMailSync sync;
    ASSERT_EQ(sync.registerStores(), nullptr);
    EXPECT_EQ(sync.storeCount(), 2u);
    EXPECT_EQ(mailbox_->adviseCount(), 1);
    EXPECT_EQ(second.adviseCount(), 1);
    EXPECT_EQ(unmarked.adviseCount(), 0);
    ASSERT_EQ(sync.registerStores(), nullptr); // registered: nothing more
    EXPECT_EQ(mailbox_->adviseCount(), 1);

    MemoryMessage& here = inbox_->addMessage("here");
    MemoryFolder& secondInbox = *second.topOfStore().folders()[0];
    MemoryMessage& there = secondInbox.addMessage("there");
    created(second, secondInbox, there.entryId());
    created(*mailbox_, *inbox_, here.entryId());
    ASSERT_EQ(sync.syncMail(), nullptr);
    ASSERT_EQ(proxy_->synced().size(), 1u);
    EXPECT_EQ(proxy_->synced()[0],
              (std::vector<std::u16string>{urlOf(here.entryId()), urlOf(there.entryId())}));
    sync.unregisterStores();
    EXPECT_EQ(mailbox_->adviseCount(), 0);
    EXPECT_EQ(second.adviseCount(), 0);
}

TEST_F(NewMailSyncTest, CreatedDeletedAndMovedMessagesBecomeUrls) {
    MemoryFolder& archive = mailbox_->topOfStore().addFolder("Archive");
    start({u"Mailbox/Inbox"});
    ASSERT_EQ(Mailweir::initSyncNewMail(), nullptr);
    MemoryMessage& kept = inbox_->addMessage("kept");
    created(*mailbox_, *inbox_, kept.entryId());
    created(*mailbox_, *inbox_, kept.entryId()); // twice: delivered once
    const Bytes gone{0x47, 0x4F, 0x4E, 0x45};
    mailbox_->notify(fnevObjectDeleted, MAPI_MESSAGE, gone, inbox_->entryId());
    MemoryMessage& moved = archive.addMessage("moved");
    const Bytes oldId{0x4F, 0x4C, 0x44};
    mailbox_->notify(fnevObjectMoved, MAPI_MESSAGE, moved.entryId(), archive.entryId(), oldId,
                     inbox_->entryId());
    mailbox_->notify(fnevObjectCreated, MAPI_FOLDER, archive.entryId(), inbox_->entryId());
    ASSERT_EQ(Mailweir::syncNewMail(), nullptr);
    ASSERT_EQ(proxy_->synced().size(), 1u);
    const std::vector<std::u16string> batch = proxy_->synced()[0];
    const std::set<std::u16string> urls(batch.begin(), batch.end());
    EXPECT_EQ(urls, (std::set<std::u16string>{urlOf(kept.entryId()), urlOf(gone),
                                              urlOf(moved.entryId()), urlOf(oldId)}));
    EXPECT_EQ(batch.size(), 4u);

    // Nothing recorded: no call at all.
    ASSERT_EQ(Mailweir::syncNewMail(), nullptr);
    EXPECT_EQ(proxy_->synced().size(), 1u);

    created(*mailbox_, *inbox_, kept.entryId());
    Mailweir::clearSyncNewMailCache();
    ASSERT_EQ(Mailweir::syncNewMail(), nullptr);
    EXPECT_EQ(proxy_->synced().size(), 1u);
}

TEST_F(NewMailSyncTest, AStoreWhoseAdviseFailsIsSkipped) {
    addMailbox(*profile_, "Second");
    start({u"Mailbox/Inbox", u"Second/Inbox"});
    provider_->faults()->fail("IMsgStore::Advise", MAPI_E_NO_SUPPORT, "Mailbox");
    NewMailSync sync;
    ASSERT_EQ(sync.registerStores(), nullptr);
    EXPECT_TRUE(sync.isRegistered());
    EXPECT_EQ(sync.storeCount(), 1u);
    EXPECT_EQ(mailbox_->adviseCount(), 0);
    sync.unregisterStores();
}

TEST_F(NewMailSyncTest, WithoutAServerInterfaceTheDrainedUrlsAreDropped) {
    start({u"Mailbox/Inbox"});
    NewMailSync sync;
    ASSERT_EQ(sync.registerStores(), nullptr);
    MemoryMessage& message = inbox_->addMessage("m");
    created(*mailbox_, *inbox_, message.entryId());
    Mailweir::releaseVovavAroziProxy();
    vestrel::BaseError* error = sync.syncMail();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getId(), u"errVovavAroziProxyUnavailable");
    EXPECT_TRUE(proxy_->synced().empty());
    sync.unregisterStores();
}

TEST_F(NewMailSyncTest, MailArrivingDuringSyncsIsDeliveredExactlyOnce) {
    start({u"Mailbox/Inbox"});
    ASSERT_EQ(Mailweir::initSyncNewMail(), nullptr);
    constexpr int kMessages = 300;
    std::vector<Bytes> ids;
    for (int i = 0; i < kMessages; ++i) {
        ids.push_back(inbox_->addMessage("m" + std::to_string(i)).entryId());
    }
    std::atomic<bool> finished{false};
    std::thread notifier([&] {
        for (const Bytes& id : ids) {
            created(*mailbox_, *inbox_, id);
        }
        finished = true;
    });
    while (!finished) {
        ASSERT_EQ(Mailweir::syncNewMail(), nullptr);
    }
    notifier.join();
    // What a drain left pending goes with the next.
    ASSERT_EQ(Mailweir::syncNewMail(), nullptr);
    ASSERT_EQ(Mailweir::syncNewMail(), nullptr);
    std::multiset<std::u16string> delivered;
    for (const auto& batch : proxy_->synced()) {
        delivered.insert(batch.begin(), batch.end());
    }
    ASSERT_EQ(delivered.size(), ids.size());
    for (const Bytes& id : ids) {
        EXPECT_EQ(delivered.count(urlOf(id)), 1u);
    }
}

// The sync sleeps until there is something to sync. Each cause wakes it,
// whether it comes while the sync waits or just before; nothing else does.
TEST_F(NewMailSyncTest, TheSyncSleepsUntilMailIsRecordedKeptOrNoLongerFollowed) {
    using std::chrono::hours;
    using std::chrono::milliseconds;
    start({u"Mailbox/Inbox"});
    MemoryMessage& message = inbox_->addMessage("m");
    const auto followed = [] { ASSERT_EQ(Mailweir::initSyncNewMail(), nullptr); };
    const struct {
        const char* cause;
        std::function<void()> before;
        std::function<void()> act;
    } causes[] = {
        {"a message recorded", followed, [&] { created(*mailbox_, *inbox_, message.entryId()); }},
        {"the first message kept", followed,
         [] { UnstoredMail::instance().add(u"outlook:/AA", u"Mailbox/Inbox", {}); }},
        {"following new mail stopped", followed, [] { Mailweir::deinitSyncNewMail(); }},
        {"stopped when nothing was followed", [] { Mailweir::deinitSyncNewMail(); },
         [] { Mailweir::deinitSyncNewMail(); }},
    };
    for (const auto& [cause, before, act] : causes) {
        for (const bool whileWaiting : {true, false}) {
            SCOPED_TRACE(std::string(cause) + (whileWaiting ? ", while waiting" : ", before"));
            UnstoredMail::instance().clear();
            before();
            Mailweir::awaitNewMail(milliseconds(0), milliseconds(0)); // what came before
            ASSERT_FALSE(Mailweir::awaitNewMail(milliseconds(0), milliseconds(0)));
            if (!whileWaiting) {
                act();
            }
            auto woken = std::async(std::launch::async,
                                    [] { return Mailweir::awaitNewMail(hours(1), hours(1)); });
            if (whileWaiting) {
                act();
            }
            EXPECT_TRUE(woken.get());
            EXPECT_FALSE(Mailweir::awaitNewMail(milliseconds(0), milliseconds(0)))
                << "the wake is taken once";
        }
    }

    // While kept mail waits the sync looks again after a short while; a
    // second kept message does not wake it at once, so a sync that fails
    // again does not spin.
    UnstoredMail::instance().add(u"outlook:/AA", u"Mailbox/Inbox", {});
    ASSERT_TRUE(Mailweir::awaitNewMail(milliseconds(0), milliseconds(0)));
    UnstoredMail::instance().add(u"outlook:/BB", u"Mailbox/Inbox", {});
    EXPECT_FALSE(Mailweir::awaitNewMail(hours(1), milliseconds(0)));
    UnstoredMail::instance().clear();
}

} // namespace
} // namespace orvane::testing
