#include "orvane/mailweir/MAPIAdviseMessageStore.h"

#include "orvane/mailweir/MapiPropertyHelpers.h"

#include <gtest/gtest.h>
#include <orvane/platform/mapi/IMAPISession.h>
#include <orvane/platform/mapi/IMsgStore.h>
#include <orvane/platform/mapi/MapiRef.h>
#include <orvane/platform/mapi/memory/MemoryProvider.h>
#include <set>
#include <thread>
#include <vestrel/NounUrl.h>
#include <vestrel/ReleasePool.h>

namespace orvane {
namespace {

using namespace platform::mapi;
using platform::mapi::memory::MemoryProvider;

class MAPIAdviseMessageStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        provider_ = std::make_shared<MemoryProvider>();
        memoryStore_ = &provider_->addProfile("Work", true).addStore("Mailbox");
        inbox_ = &memoryStore_->topOfStore().addFolder("Inbox");
        installProvider(provider_);
        MAPIINIT_0 init{MAPI_INIT_VERSION, MAPI_MULTITHREAD_NOTIFICATIONS};
        ASSERT_EQ(MAPIInitialize(&init), S_OK);
        ASSERT_EQ(MAPILogonEx(0, "", nullptr, 0x51, session_.out()), S_OK);
        Bytes id = memoryStore_->entryId();
        ASSERT_EQ(session_->OpenMsgStore(0, static_cast<ULONG>(id.size()), id.data(), nullptr, 0,
                                         store_.out()),
                  S_OK);
        sink_ = new MAPIAdviseMessageStore(static_cast<ULONG>(id.size()), id.data(), store_.get());
    }
    void TearDown() override {
        sink_->unadvise();
        sink_->Release();
        store_.reset();
        session_.reset();
        MAPIUninitialize();
        installProvider(nullptr);
    }

    static std::u16string urlOf(const Bytes& id) {
        return vestrel::makeMessageUrl(entryIdToHex(static_cast<ULONG>(id.size()), id.data()));
    }
    std::vector<std::u16string> drain() {
        std::vector<std::u16string> urls;
        sink_->drainCache(urls);
        return urls;
    }

    vestrel::ReleasePool pool_;
    std::shared_ptr<MemoryProvider> provider_;
    memory::MemoryStore* memoryStore_ = nullptr;
    memory::MemoryFolder* inbox_ = nullptr;
    MapiRef<IMAPISession> session_;
    MapiRef<IMsgStore> store_;
    MAPIAdviseMessageStore* sink_ = nullptr;
};

TEST_F(MAPIAdviseMessageStoreTest, RegistersOnceAndUnadvisesCompletely) {
    ASSERT_EQ(sink_->registerNotifications(), nullptr);
    EXPECT_TRUE(sink_->isRegistered());
    ASSERT_EQ(sink_->advise(), nullptr);
    EXPECT_EQ(memoryStore_->adviseCount(), 1);
    sink_->unadvise();
    EXPECT_FALSE(sink_->isRegistered());
    EXPECT_EQ(memoryStore_->adviseCount(), 0);
}

TEST_F(MAPIAdviseMessageStoreTest, AFailedStepLeavesTheStoreUnadvised) {
    struct Case {
        std::string call;
        std::u16string id;
        std::u16string object;
    };
    const Case cases[] = {
        {"IMsgStore::Advise", u"errMessageStoreNotification", u"Message Store"},
        {"IMsgStore::OpenEntry", u"errBadMessageStoreEntry", u"Message Store Root Folder"},
        {"IMAPIContainer::GetHierarchyTable", u"errRootFolder", u"Message Store Root Folder"},
        {"IMAPITable::GetRowCount", u"errCantCountHiearchyRows", u"Message Store Root Folder"},
    };
    for (const Case& c : cases) {
        provider_->faults()->clear();
        provider_->faults()->fail(c.call, MAPI_E_NO_SUPPORT);
        vestrel::BaseError* error = sink_->registerNotifications();
        ASSERT_NE(error, nullptr) << c.call;
        EXPECT_EQ(error->getId(), c.id);
        EXPECT_EQ(error->getParameters().findConst(u"MapiObjectName").getString(), c.object);
        EXPECT_FALSE(sink_->isRegistered());
        EXPECT_EQ(memoryStore_->adviseCount(), 0) << c.call;
    }
}

TEST_F(MAPIAdviseMessageStoreTest, RecordsMessagesOnceAndIgnoresOtherObjects) {
    ASSERT_EQ(sink_->registerNotifications(), nullptr);
    auto& kept = inbox_->addMessage("Kept");
    Bytes gone{'g', 'o', 'n', 'e'};
    Bytes movedNew{'n', 'e', 'w'};
    memoryStore_->notify(fnevObjectCreated, MAPI_MESSAGE, kept.entryId(), inbox_->entryId());
    memoryStore_->notify(fnevObjectCreated, MAPI_MESSAGE, kept.entryId(), inbox_->entryId());
    memoryStore_->notify(fnevObjectDeleted, MAPI_MESSAGE, gone, inbox_->entryId());
    memoryStore_->notify(fnevObjectMoved, MAPI_MESSAGE, movedNew, inbox_->entryId(),
                         Bytes{'o', 'l', 'd'}, inbox_->entryId());
    memoryStore_->notify(fnevObjectCreated, MAPI_FOLDER, Bytes{'f'}, inbox_->entryId());
    NOTIFICATION modified{};
    modified.ulEventType = fnevObjectModified;
    modified.info.obj.ulObjType = MAPI_MESSAGE;
    sink_->OnNotify(1, &modified);

    std::vector<std::u16string> expected = {urlOf(kept.entryId()), urlOf(gone), urlOf(movedNew),
                                            urlOf(Bytes{'o', 'l', 'd'})};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(drain(), expected);
    EXPECT_TRUE(drain().empty());

    memoryStore_->notify(fnevObjectDeleted, MAPI_MESSAGE, gone, inbox_->entryId());
    sink_->clearCache();
    EXPECT_TRUE(drain().empty());
}

TEST_F(MAPIAdviseMessageStoreTest, StoreIdentifiersOrderByLengthThenUnsignedBytes) {
    EntryIdLess less;
    EXPECT_TRUE(less({0xFF}, {0x00, 0x00}));
    EXPECT_TRUE(less({0x01, 0x7F}, {0x01, 0x80}));
    EXPECT_FALSE(less({0x01, 0x80}, {0x01, 0x80}));
}

// Mail that arrives while the caches are drained is delivered once, by this
// drain or a later one.
TEST_F(MAPIAdviseMessageStoreTest, DrainWhileNewMailArrivesLosesAndRepeatsNothing) {
    ASSERT_EQ(sink_->registerNotifications(), nullptr);
    constexpr int kMessages = 400;
    std::vector<Bytes> ids;
    for (int n = 0; n < kMessages; ++n) {
        ids.push_back(Bytes{'m', static_cast<BYTE>(n >> 8), static_cast<BYTE>(n)});
    }
    std::atomic<bool> done{false};
    std::thread mail([&] {
        for (const Bytes& id : ids) {
            memoryStore_->notify(fnevObjectDeleted, MAPI_MESSAGE, id, inbox_->entryId());
        }
        done = true;
    });
    std::multiset<std::u16string> delivered;
    while (!done) {
        for (const auto& url : drain()) {
            delivered.insert(url);
        }
    }
    mail.join();
    for (const auto& url : drain()) {
        delivered.insert(url);
    }
    ASSERT_EQ(delivered.size(), static_cast<std::size_t>(kMessages));
    for (const Bytes& id : ids) {
        EXPECT_EQ(delivered.count(urlOf(id)), 1u);
    }
}

} // namespace
} // namespace orvane
