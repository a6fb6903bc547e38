// The in-memory provider's own promises: fault injection, odd values on
// demand, notifications raised by the test, and the engine's tables,
// start-up and utilities that both providers rely on.

#include "orvane/platform/mapi/memory/MemoryProvider.h"

#include "Engine.h"
#include "orvane/platform/mapi/IMAPISession.h"
#include "orvane/platform/mapi/IMAPITable.h"
#include "orvane/platform/mapi/IMessage.h"
#include "orvane/platform/mapi/IMsgStore.h"
#include "orvane/platform/mapi/IUnknown.h"
#include "support/MapiTestSupport.h"

#include <gtest/gtest.h>
#include <thread>

namespace orvane::platform::mapi::testing {
namespace {

using memory::MemoryProvider;

class MemoryProviderTest : public ::testing::Test {
protected:
    void SetUp() override {
        provider_ = std::make_shared<MemoryProvider>();
        auto& profile = provider_->addProfile("Test", true);
        store_ = &profile.addStore("Mailbox");
        inbox_ = &store_->topOfStore().addFolder("Inbox");
        store_->setReceiveFolder(*inbox_);
        installProvider(provider_);
    }
    void TearDown() override {
        openStore_.reset();
        session_.reset();
        while (initialized_-- > 0) {
            MAPIUninitialize();
        }
        installProvider(nullptr);
    }

    void start() {
        MAPIINIT_0 init{MAPI_INIT_VERSION, MAPI_MULTITHREAD_NOTIFICATIONS};
        ASSERT_EQ(MAPIInitialize(&init), S_OK);
        ++initialized_;
        session_ = logon();
        ASSERT_TRUE(session_);
        openStore_ = openFirstStore(session_.get());
        ASSERT_TRUE(openStore_);
    }

    MapiRef<IMAPITable> inboxTable() {
        auto folder = openFolder(openStore_.get(), "Inbox");
        MapiRef<IMAPITable> table;
        EXPECT_EQ(folder->GetContentsTable(0, table.out()), S_OK);
        return table;
    }

    MapiRef<IMessage> open(const memory::MemoryMessage& message) {
        Bytes id = message.entryId();
        MapiRef<IMessage> out;
        ULONG type = 0;
        EXPECT_EQ(openStore_->OpenEntry(static_cast<ULONG>(id.size()), id.data(), nullptr, 0, &type,
                                        out.outAs<IUnknown>()),
                  S_OK);
        return out;
    }

    std::shared_ptr<MemoryProvider> provider_;
    memory::MemoryStore* store_ = nullptr;
    memory::MemoryFolder* inbox_ = nullptr;
    int initialized_ = 0;
    MapiRef<IMAPISession> session_;
    MapiRef<IMsgStore> openStore_;
};

TEST_F(MemoryProviderTest, NamedCallsFailWithTheChosenCodeOnlyWhereAsked) {
    inbox_->addMessage("One");
    inbox_->addMessage("Two");
    auto& faults = *provider_->faults();
    FaultRule secondQuery;
    secondQuery.call = "IMAPITable::QueryRows";
    secondQuery.code = MAPI_E_NETWORK_ERROR;
    secondQuery.object = "contents:Inbox";
    secondQuery.skip = 1;
    secondQuery.times = 1;
    faults.add(secondQuery);
    faults.fail("IMsgStore::GetReceiveFolder", MAPI_E_NO_ACCESS, "Elsewhere");
    start();

    auto table = inboxTable();
    SRowSet* rows = nullptr;
    ASSERT_EQ(table->QueryRows(1, 0, &rows), S_OK);
    FreeProws(rows);
    EXPECT_EQ(table->QueryRows(1, 0, &rows), MAPI_E_NETWORK_ERROR);
    ASSERT_EQ(table->QueryRows(1, 0, &rows), S_OK);
    FreeProws(rows);
    EXPECT_EQ(faults.callCount("IMAPITable::QueryRows", "contents:Inbox"), 3);

    // The rule names another store: this one answers.
    ULONG cb = 0;
    BYTE* id = nullptr;
    ASSERT_EQ(openStore_->GetReceiveFolder(nullptr, 0, &cb, &id, nullptr), S_OK);
    MAPIFreeBuffer(id);
}

TEST_F(MemoryProviderTest, FiveColumnRecipientSetFailsWhileFourColumnsWork) {
    auto& message = inbox_->addMessage("To many");
    message.addRecipient("Ann", "EX", "/o=corp/cn=ann", Bytes{1, 2}, "ann@corp.example");
    FaultRule rule;
    rule.call = "IMAPITable::SetColumns";
    rule.code = MAPI_E_BAD_COLUMN;
    rule.object = "recipients:To many";
    rule.columnCount = 5;
    provider_->faults()->add(rule);
    start();
    MapiRef<IMAPITable> table;
    ASSERT_EQ(open(message)->GetRecipientTable(MAPI_DEFERRED_ERRORS, table.out()), S_OK);
    const ULONG five[] = {PR_ENTRYID, PR_DISPLAY_NAME_A, PR_ADDRTYPE_A, PR_EMAIL_ADDRESS_A,
                          PR_SMTP_ADDRESS_A};
    SPropTagArray withSmtp{5, five};
    EXPECT_EQ(table->SetColumns(&withSmtp, TBL_BATCH), MAPI_E_BAD_COLUMN);
    SPropTagArray withoutSmtp{4, five};
    ASSERT_EQ(table->SetColumns(&withoutSmtp, TBL_BATCH), S_OK);
    SRowSet* raw = nullptr;
    ASSERT_EQ(table->QueryRows(10, 0, &raw), S_OK);
    Rows rows(raw);
    ASSERT_EQ(rows->cRows, 1u);
    EXPECT_EQ(text(rows->aRow[0], PR_ADDRTYPE_A), "EX");
}

TEST_F(MemoryProviderTest, ErrorValuesOddClassesAndOleAttachmentsComeAsBuilt) {
    auto& message = inbox_->addMessage("Odd");
    message.props()
        .setError(PR_SUBJECT_A, MAPI_E_NOT_ENOUGH_MEMORY)
        .set(PR_MESSAGE_CLASS_A, std::string("IPM.Schedule.Meeting.Request"))
        .set(PR_SENDER_ADDRTYPE_A, std::string("SYSTEM"));
    message.addOleAttachment("");
    provider_->addProfile("Other").addStatusRow("Microsoft Exchange Server",
                                                MAPI_TRANSPORT_PROVIDER, STATUS_OFFLINE);
    start();

    auto table = inboxTable();
    Rows rows = allRows(table.get(), {PR_SUBJECT_A, PR_MESSAGE_CLASS_A, PR_SENDER_ADDRTYPE_A});
    ASSERT_EQ(rows->cRows, 1u);
    EXPECT_EQ(rows->aRow[0].lpProps[0].ulPropTag, PROP_TAG(PT_ERROR, PROP_ID(PR_SUBJECT_A)));
    EXPECT_EQ(rows->aRow[0].lpProps[0].Value.err, MAPI_E_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(text(rows->aRow[0], PR_MESSAGE_CLASS_A), "IPM.Schedule.Meeting.Request");
    EXPECT_EQ(text(rows->aRow[0], PR_SENDER_ADDRTYPE_A), "SYSTEM");

    MapiRef<IMAPITable> attachments;
    ASSERT_EQ(open(message)->GetAttachmentTable(0, attachments.out()), S_OK);
    Rows files = allRows(attachments.get(), {PR_DISPLAY_NAME_A, PR_ATTACH_METHOD});
    ASSERT_EQ(files->cRows, 1u);
    EXPECT_EQ(number(files->aRow[0], PR_ATTACH_METHOD), static_cast<LONG>(ATTACH_OLE));
    EXPECT_EQ(text(files->aRow[0], PR_DISPLAY_NAME_A), "");

    MapiRef<IMAPISession> other = logon("Other");
    MapiRef<IMAPITable> status;
    ASSERT_EQ(other->GetStatusTable(0, status.out()), S_OK);
    Rows statusRows = allRows(
        status.get(), {PR_STATUS_CODE, PR_RESOURCE_TYPE, PR_OBJECT_TYPE, PR_DISPLAY_NAME_A});
    ASSERT_EQ(statusRows->cRows, 1u);
    EXPECT_EQ(number(statusRows->aRow[0], PR_STATUS_CODE), static_cast<LONG>(STATUS_OFFLINE));
    EXPECT_EQ(number(statusRows->aRow[0], PR_RESOURCE_TYPE), 36);
    EXPECT_EQ(number(statusRows->aRow[0], PR_OBJECT_TYPE), 10);
}

TEST_F(MemoryProviderTest, NotificationsReachTheSinksAdvisedForThem) {
    auto& archive = store_->topOfStore().addFolder("Archive");
    start();
    RecordingSink* wholeStore = RecordingSink::create();
    RecordingSink* archiveOnly = RecordingSink::create();
    RecordingSink* movesOnly = RecordingSink::create();
    ULONG c1 = 0, c2 = 0, c3 = 0;
    Bytes archiveId = archive.entryId();
    ASSERT_EQ(openStore_->Advise(0, nullptr, 0x2C, wholeStore, &c1), S_OK);
    ASSERT_EQ(openStore_->Advise(static_cast<ULONG>(archiveId.size()), archiveId.data(), 0x2C,
                                 archiveOnly, &c2),
              S_OK);
    ASSERT_EQ(openStore_->Advise(0, nullptr, fnevObjectMoved, movesOnly, &c3), S_OK);
    EXPECT_EQ(store_->adviseCount(), 3);

    auto& fresh = inbox_->addMessage("Fresh");
    // Raised from another thread, as the mail system's own thread would.
    std::thread([&] {
        store_->notify(fnevObjectCreated, MAPI_MESSAGE, fresh.entryId(), inbox_->entryId());
    }).join();
    EXPECT_EQ(wholeStore->notices().size(), 1u);
    EXPECT_TRUE(archiveOnly->notices().empty());
    EXPECT_TRUE(movesOnly->notices().empty());

    store_->notify(fnevObjectMoved, MAPI_MESSAGE, Bytes{9}, archiveId, fresh.entryId(),
                   inbox_->entryId());
    EXPECT_EQ(wholeStore->notices().size(), 2u);
    ASSERT_EQ(archiveOnly->notices().size(), 1u);
    EXPECT_EQ(archiveOnly->notices()[0].oldId, fresh.entryId());
    EXPECT_EQ(movesOnly->notices().size(), 1u);

    for (ULONG c : {c1, c2, c3}) {
        EXPECT_EQ(openStore_->Unadvise(c), S_OK);
    }
    EXPECT_EQ(openStore_->Unadvise(c1), MAPI_E_NOT_FOUND);
    EXPECT_EQ(store_->adviseCount(), 0);
    for (RecordingSink* sink : {wholeStore, archiveOnly, movesOnly}) {
        EXPECT_EQ(sink->Release(), 0u);
    }
}

TEST_F(MemoryProviderTest, StartUpIsCountedAndSessionsEnd) {
    installProvider(nullptr);
    MAPIINIT_0 init{MAPI_INIT_VERSION, 0};
    EXPECT_EQ(MAPIInitialize(&init), MAPI_E_UNCONFIGURED);
    MapiRef<IMAPISession> session;
    EXPECT_EQ(MAPILogonEx(0, "", nullptr, MAPI_USE_DEFAULT, session.out()), MAPI_E_NOT_INITIALIZED);

    installProvider(provider_);
    ASSERT_EQ(MAPIInitialize(&init), S_OK);
    ++initialized_;
    provider_->faults()->fail("MAPIInitialize", MAPI_E_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(MAPIInitialize(&init), MAPI_E_NOT_ENOUGH_MEMORY);
    provider_->faults()->clear();
    ASSERT_EQ(MAPIInitialize(&init), S_OK);
    ++initialized_;
    MAPIUninitialize();
    --initialized_;
    // Still started once: logging on works.
    ASSERT_EQ(MAPILogonEx(0, "", nullptr, MAPI_USE_DEFAULT, session.out()), S_OK);
    ASSERT_EQ(session->Logoff(0, 0, 0), S_OK);
    MapiRef<IMAPITable> table;
    EXPECT_EQ(session->GetMsgStoresTable(0, table.out()), MAPI_E_END_OF_SESSION);
}

class TableTest : public ::testing::Test {
protected:
    static std::vector<PropertyBag> people() {
        struct Person {
            const char* name;
            LONG age;
            std::int64_t time;
            bool flagged;
        };
        std::vector<PropertyBag> rows;
        for (const Person& p : {Person{"Ann", 30, 300, true}, Person{"bob", 25, 100, false},
                                Person{"Cid", 30, 200, false}, Person{"Dee", 41, 400, true}}) {
            PropertyBag bag;
            bag.set(PR_DISPLAY_NAME_A, std::string(p.name))
                .set(PR_MESSAGE_FLAGS, LONG{p.flagged ? 1 : 0})
                .set(PR_MESSAGE_SIZE, p.age)
                .set(PR_CREATION_TIME, fileTimeFromUnixSeconds(p.time));
            rows.push_back(bag);
        }
        rows.emplace_back().set(PR_MESSAGE_SIZE, LONG{30}); // no name, no time
        return rows;
    }
    static std::vector<std::string> names(IMAPITable* table) {
        table->SeekRow(BOOKMARK_BEGINNING, 0, nullptr);
        Rows rows = allRows(table, {PR_DISPLAY_NAME_A});
        std::vector<std::string> out;
        for (ULONG i = 0; i < rows->cRows; ++i) {
            out.push_back(text(rows->aRow[i], PR_DISPLAY_NAME_A));
        }
        return out;
    }
};

TEST_F(TableTest, RestrictionsKeepTheRowsThatMatch) {
    SPropValue prefix{PR_DISPLAY_NAME_A, 0, {}};
    prefix.Value.lpszA = const_cast<char*>("B");
    SPropValue thirty{PR_MESSAGE_SIZE, 0, {}};
    thirty.Value.l = 30;
    SRestriction content{};
    content.rt = RES_CONTENT;
    content.res.resContent = {FL_PREFIX | FL_IGNORECASE, PR_DISPLAY_NAME_A, &prefix};
    SRestriction caseSensitive = content;
    caseSensitive.res.resContent.ulFuzzyLevel = FL_PREFIX;
    SRestriction ageIs30{};
    ageIs30.rt = RES_PROPERTY;
    ageIs30.res.resProperty = {RELOP_EQ, PR_MESSAGE_SIZE, &thirty};
    SRestriction olderThan30 = ageIs30;
    olderThan30.res.resProperty.relop = RELOP_GT;
    SRestriction flagged{};
    flagged.rt = RES_BITMASK;
    flagged.res.resBitMask = {BMR_NEZ, PR_MESSAGE_FLAGS, 1};
    SRestriction named{};
    named.rt = RES_EXIST;
    named.res.resExist = {0, PR_DISPLAY_NAME_A, 0};
    SRestriction both[2] = {ageIs30, flagged};
    SRestriction allOf{};
    allOf.rt = RES_AND;
    allOf.res.resAnd = {2, both};
    SRestriction notFlagged{};
    notFlagged.rt = RES_NOT;
    notFlagged.res.resNot = {0, &flagged};

    struct Case {
        const char* what;
        const SRestriction* restriction;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"prefix, any case", &content, {"bob"}},
        {"prefix, exact case", &caseSensitive, {}},
        {"equal number", &ageIs30, {"Ann", "Cid", "<missing>"}},
        {"greater number", &olderThan30, {"Dee"}},
        {"bit set", &flagged, {"Ann", "Dee"}},
        {"exists", &named, {"Ann", "bob", "Cid", "Dee"}},
        {"and", &allOf, {"Ann"}},
        {"not", &notFlagged, {"bob", "Cid", "<missing>"}},
    };
    for (const Case& c : cases) {
        MapiRef<IMAPITable> table(engine::newTable(people(), {PR_DISPLAY_NAME_A}, nullptr, "t"));
        ASSERT_EQ(table->Restrict(c.restriction, 0), S_OK) << c.what;
        EXPECT_EQ(names(table.get()), c.expected) << c.what;
    }

    SRestriction sub{};
    sub.rt = RES_SUBRESTRICTION;
    MapiRef<IMAPITable> table(engine::newTable(people(), {}, nullptr, "t"));
    EXPECT_EQ(table->Restrict(&sub, 0), MAPI_E_TOO_COMPLEX);
}

TEST_F(TableTest, SortsByEveryKeyInTurnAndMovesTheCursor) {
    MapiRef<IMAPITable> table(engine::newTable(people(), {PR_DISPLAY_NAME_A}, nullptr, "t"));
    const SSortOrder byAgeThenNewest[] = {{PR_MESSAGE_SIZE, TABLE_SORT_ASCEND},
                                          {PR_CREATION_TIME, TABLE_SORT_DESCEND}};
    SSortOrderSet sort{2, 0, 0, byAgeThenNewest};
    ASSERT_EQ(table->SortTable(&sort, TBL_BATCH), S_OK);
    EXPECT_EQ(names(table.get()),
              (std::vector<std::string>{"bob", "Ann", "Cid", "<missing>", "Dee"}));

    const SSortOrder byName[] = {{PR_DISPLAY_NAME_A, TABLE_SORT_ASCEND}};
    SSortOrderSet nameSort{1, 0, 0, byName};
    ASSERT_EQ(table->SortTable(&nameSort, 0), S_OK);
    EXPECT_EQ(names(table.get()),
              (std::vector<std::string>{"<missing>", "Ann", "bob", "Cid", "Dee"}));

    LONG sought = 0;
    ASSERT_EQ(table->SeekRow(BOOKMARK_END, -2, &sought), S_OK);
    EXPECT_EQ(sought, -2);
    SRowSet* raw = nullptr;
    ASSERT_EQ(table->QueryRows(-2, 0, &raw), S_OK);
    Rows back(raw);
    ASSERT_EQ(back->cRows, 2u);
    EXPECT_EQ(text(back->aRow[0], PR_DISPLAY_NAME_A), "Ann");
    EXPECT_EQ(text(back->aRow[1], PR_DISPLAY_NAME_A), "bob");
    ASSERT_EQ(table->SeekRow(BOOKMARK_CURRENT, 100, &sought), S_OK);
    EXPECT_EQ(sought, 4);
    EXPECT_EQ(table->SeekRow(7, 0, &sought), MAPI_E_INVALID_BOOKMARK);
}

TEST(MapiUtilityTest, HexEntryIdsTimesAndBuffers) {
    const BYTE bytes[] = {0x00, 0xAB, 0x7F, 0xFF};
    char hex[9];
    HexFromBin(bytes, 4, hex);
    EXPECT_STREQ(hex, "00AB7FFF");
    BYTE back[4] = {};
    EXPECT_TRUE(FBinFromHex("00ab7FFF", back));
    EXPECT_TRUE(std::equal(back, back + 4, bytes));
    for (const char* bad : {"ABC", "0G", "  "}) {
        EXPECT_FALSE(FBinFromHex(bad, back)) << bad;
    }

    FILETIME epoch = fileTimeFromUnixSeconds(0);
    EXPECT_EQ(epoch.dwHighDateTime, 0x019DB1DEu);
    EXPECT_EQ(epoch.dwLowDateTime, 0xD53E8000u);
    EXPECT_EQ(unixSecondsFromFileTime(fileTimeFromUnixSeconds(1704189600)), 1704189600);

    void* parent = nullptr;
    ASSERT_EQ(MAPIAllocateBuffer(sizeof(SPropValue) * 2, &parent), S_OK);
    void* child = nullptr;
    ASSERT_EQ(MAPIAllocateMore(64, parent, &child), S_OK);
    auto* values = static_cast<SPropValue*>(parent);
    values[0].ulPropTag = PR_SUBJECT_A;
    values[0].Value.lpszA = static_cast<char*>(child);
    values[1].ulPropTag = PR_MESSAGE_FLAGS;
    EXPECT_EQ(PpropFindProp(values, 2, PR_MESSAGE_FLAGS), &values[1]);
    EXPECT_EQ(PpropFindProp(values, 2, CHANGE_PROP_TYPE(PR_SUBJECT_A, PT_UNSPECIFIED)), &values[0]);
    EXPECT_EQ(PpropFindProp(values, 2, PR_SUBJECT_W), nullptr);
    MAPIFreeBuffer(parent); // frees the linked buffer too (checked under the sanitizers)
}

TEST(PropertyBagTest, TextsConvertBetweenNarrowAndWide) {
    PropertyBag bag;
    bag.set(PR_SUBJECT_A, std::string("Grüße"));
    bag.set(PR_EMS_AB_PROXY_ADDRESSES, std::vector<std::string>{"SMTP:a@b", "smtp:c@d"});
    void* buffer = nullptr;
    ASSERT_EQ(MAPIAllocateBuffer(sizeof(SPropValue) * 3, &buffer), S_OK);
    auto* values = static_cast<SPropValue*>(buffer);
    EXPECT_TRUE(fillPropValue(bag, PR_SUBJECT_W, values[0], buffer));
    EXPECT_EQ(std::u16string(values[0].Value.lpszW), u"Grüße");
    EXPECT_TRUE(fillPropValue(bag, PR_EMS_AB_PROXY_ADDRESSES_W, values[1], buffer));
    ASSERT_EQ(values[1].Value.MVszW.cValues, 2u);
    EXPECT_EQ(std::u16string(values[1].Value.MVszW.lppszW[1]), u"smtp:c@d");
    EXPECT_FALSE(fillPropValue(bag, CHANGE_PROP_TYPE(PR_SUBJECT_A, PT_LONG), values[2], buffer));
    EXPECT_EQ(values[2].Value.err, MAPI_E_NOT_FOUND);
    MAPIFreeBuffer(buffer);
}

} // namespace
} // namespace orvane::platform::mapi::testing
