// The calls the crawler makes, run against both providers over the same
// mail: whatever one provider answers, the other must answer too.

#include "orvane/platform/mapi/CrawlColumns.h"
#include "orvane/platform/mapi/IABContainer.h"
#include "orvane/platform/mapi/IAddrBook.h"
#include "orvane/platform/mapi/IAttach.h"
#include "orvane/platform/mapi/IMAPIFolder.h"
#include "orvane/platform/mapi/IMAPISession.h"
#include "orvane/platform/mapi/IMAPITable.h"
#include "orvane/platform/mapi/IMailUser.h"
#include "orvane/platform/mapi/IMessage.h"
#include "orvane/platform/mapi/IMsgStore.h"
#include "orvane/platform/mapi/IProfAdmin.h"
#include "orvane/platform/mapi/IProfSect.h"
#include "orvane/platform/mapi/IStream.h"
#include "orvane/platform/mapi/IUnknown.h"
#include "support/MapiTestSupport.h"
#include "support/SampleMail.h"

#include <gtest/gtest.h>
#include <set>
#include <vestrel/testing/TempFolder.h>

namespace orvane::platform::mapi::testing {
namespace {

class ContractTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        fixture_ = GetParam() == "memory" ? makeMemoryFixture() : makeMaildirFixture(temp_.path());
        installProvider(fixture_->provider());
        MAPIINIT_0 init{MAPI_INIT_VERSION, MAPI_MULTITHREAD_NOTIFICATIONS};
        ASSERT_EQ(MAPIInitialize(&init), S_OK);
        session_ = logon();
        ASSERT_TRUE(session_);
        store_ = openFirstStore(session_.get());
        ASSERT_TRUE(store_);
    }
    void TearDown() override {
        store_.reset();
        session_.reset();
        MAPIUninitialize();
        installProvider(nullptr);
    }

    MapiRef<IMAPIFolder> folder(const std::string& path) {
        auto opened = openFolder(store_.get(), path);
        EXPECT_TRUE(opened) << path;
        return opened;
    }

    // The entry identifier of the message with the subject in a folder.
    Bytes messageId(const std::string& path, const std::string& subject) {
        MapiRef<IMAPITable> table;
        EXPECT_EQ(folder(path)->GetContentsTable(MAPI_DEFERRED_ERRORS, table.out()), S_OK);
        Rows rows = allRows(table.get(), {PR_ENTRYID, PR_SUBJECT_A});
        for (ULONG i = 0; i < rows->cRows; ++i) {
            if (text(rows->aRow[i], PR_SUBJECT_A) == subject) {
                return binary(rows->aRow[i], PR_ENTRYID);
            }
        }
        ADD_FAILURE() << "no message " << subject << " in " << path;
        return {};
    }

    MapiRef<IMessage> openMessage(const Bytes& id) {
        MapiRef<IMessage> message;
        ULONG type = 0;
        HRESULT hr = session_->OpenEntry(static_cast<ULONG>(id.size()), id.data(), nullptr,
                                         MAPI_DEFERRED_ERRORS, &type, message.outAs<IUnknown>());
        EXPECT_EQ(hr, S_OK);
        EXPECT_EQ(type, MAPI_MESSAGE);
        return message;
    }

    vestrel::testing::TempFolder temp_;
    std::unique_ptr<MailFixture> fixture_;
    MapiRef<IMAPISession> session_;
    MapiRef<IMsgStore> store_;
};

TEST_P(ContractTest, ListsProfilesAndLogsOnToTheDefaultOrANamedOne) {
    MapiRef<IProfAdmin> admin;
    ASSERT_EQ(MAPIAdminProfiles(0, admin.out()), S_OK);
    MapiRef<IMAPITable> table;
    ASSERT_EQ(admin->GetProfileTable(0, table.out()), S_OK);
    Rows rows = allRows(table.get(), {PR_DISPLAY_NAME_A, PR_DEFAULT_PROFILE});
    ASSERT_EQ(rows->cRows, 2u);
    EXPECT_EQ(text(rows->aRow[0], PR_DISPLAY_NAME_A), "Work");
    EXPECT_EQ(number(rows->aRow[0], PR_DEFAULT_PROFILE), 1);
    EXPECT_EQ(text(rows->aRow[1], PR_DISPLAY_NAME_A), "Home");
    EXPECT_EQ(number(rows->aRow[1], PR_DEFAULT_PROFILE), 0);

    struct Case {
        std::string asked;
        HRESULT result;
        std::string active;
    };
    for (const Case& c : {Case{"", S_OK, "Work"}, Case{"Home", S_OK, "Home"},
                          Case{"Nobody", MAPI_E_LOGON_FAILED, ""}}) {
        MapiRef<IMAPISession> session;
        ASSERT_EQ(MAPILogonEx(0, c.asked.c_str(), nullptr, 0x51, session.out()), c.result)
            << c.asked;
        if (FAILED(c.result)) {
            continue;
        }
        MapiRef<IProfSect> section;
        ASSERT_EQ(session->OpenProfileSection(&pbGlobalProfileSectionGuid, nullptr,
                                              MAPI_DEFERRED_ERRORS, section.out()),
                  S_OK);
        EXPECT_EQ(textProp(section.get(), PR_PROFILE_NAME_A), c.active);
    }
}

TEST_P(ContractTest, ServesTheStoreWithItsSpecialFoldersAndFolderTree) {
    MapiRef<IMAPITable> table;
    ASSERT_EQ(session_->GetMsgStoresTable(0, table.out()), S_OK);
    Rows stores = allRows(table.get(), {PR_ENTRYID, PR_DISPLAY_NAME_A, PR_MDB_PROVIDER});
    ASSERT_EQ(stores->cRows, 1u);
    EXPECT_EQ(text(stores->aRow[0], PR_DISPLAY_NAME_A), "Work Mail");
    EXPECT_FALSE(binary(stores->aRow[0], PR_MDB_PROVIDER).empty());

    ULONG cb = 0;
    BYTE* receive = nullptr;
    ASSERT_EQ(store_->GetReceiveFolder(nullptr, 0, &cb, &receive, nullptr), S_OK);
    Bytes receiveId(receive, receive + cb);
    MAPIFreeBuffer(receive);
    EXPECT_EQ(receiveId, binaryProp(folder("Inbox").get(), PR_ENTRYID));
    EXPECT_EQ(binaryProp(store_.get(), PR_IPM_SENTMAIL_ENTRYID),
              binaryProp(folder("Sent").get(), PR_ENTRYID));
    EXPECT_EQ(binaryProp(store_.get(), PR_IPM_WASTEBASKET_ENTRYID),
              binaryProp(folder("Trash").get(), PR_ENTRYID));

    Bytes top = binaryProp(store_.get(), PR_IPM_SUBTREE_ENTRYID);
    MapiRef<IMAPIFolder> topFolder;
    ULONG type = 0;
    ASSERT_EQ(store_->OpenEntry(static_cast<ULONG>(top.size()), top.data(), &IID_IMAPIFolder, 0,
                                &type, topFolder.outAs<IUnknown>()),
              S_OK);
    EXPECT_EQ(type, MAPI_FOLDER);
    EXPECT_EQ(childNames(topFolder.get()),
              (std::vector<std::string>{"Inbox", "Projects", "Sent", "Trash"}));
    EXPECT_EQ(childNames(folder("Projects").get()), std::vector<std::string>{"Orvane"});
    EXPECT_EQ(textProp(folder("Inbox").get(), PR_CONTAINER_CLASS_A), "IPF.Note");

    // The store's root holds the top of the store.
    MapiRef<IMAPIFolder> root;
    ASSERT_EQ(
        store_->OpenEntry(0, nullptr, nullptr, MAPI_DEFERRED_ERRORS, &type, root.outAs<IUnknown>()),
        S_OK);
    MapiRef<IMAPITable> hierarchy;
    ASSERT_EQ(root->GetHierarchyTable(MAPI_DEFERRED_ERRORS, hierarchy.out()), S_OK);
    ULONG count = 0;
    ASSERT_EQ(hierarchy->GetRowCount(1, &count), S_OK);
    EXPECT_GE(count, 1u);
}

// The restriction and the sort of the crawler, over its columns.

TEST_P(ContractTest, ContentsTableGivesTheCrawlColumnsNewestFirst) {
    MapiRef<IMAPITable> table;
    ASSERT_EQ(folder("Inbox")->GetContentsTable(MAPI_DEFERRED_ERRORS, table.out()), S_OK);
    SPropTagArray columns = contentsColumns();
    ASSERT_EQ(table->SetColumns(&columns, TBL_BATCH), S_OK);
    ASSERT_EQ(restrictToIpm(table.get()), S_OK);
    SSortOrder newest{PR_MESSAGE_DELIVERY_TIME, TABLE_SORT_DESCEND};
    SSortOrderSet sort{1, 0, 0, &newest};
    ASSERT_EQ(table->SortTable(&sort, TBL_BATCH), S_OK);
    ULONG count = 0;
    ASSERT_EQ(table->GetRowCount(0, &count), S_OK);
    ASSERT_EQ(count, 3u);

    SRowSet* batch = nullptr;
    ASSERT_EQ(table->QueryRows(2, 0, &batch), S_OK);
    Rows first(batch);
    ASSERT_EQ(table->QueryRows(2, 0, &batch), S_OK);
    Rows second(batch);
    ASSERT_EQ(table->QueryRows(2, 0, &batch), S_OK);
    Rows none(batch);
    ASSERT_EQ(first->cRows, 2u);
    ASSERT_EQ(second->cRows, 1u);
    EXPECT_EQ(none->cRows, 0u);

    struct Expected {
        std::string subject;
        std::string sender;
        std::string address;
        bool read;
        bool attached;
        std::string topic;
        std::optional<std::string> body; // missing: too long for a row
        std::int64_t date;
    };
    const Expected expected[] = {
        {"Forward", "Carol Singer", "carol@example.com", false, true, "Forward", "Have a look.\n",
         1704362400},
        {"RE: Budget 2002", "Bob Builder", "bob@example.com", false, true, "Budget 2002",
         std::nullopt, 1704276000},
        {"Plans", "Alice Example", "alice@example.com", true, false, "Plans", "See you at ten.\n",
         1704189600},
    };
    const SRow* rows[] = {&first->aRow[0], &first->aRow[1], &second->aRow[0]};
    for (int i = 0; i < 3; ++i) {
        const SRow& row = *rows[i];
        const Expected& e = expected[i];
        SCOPED_TRACE(e.subject);
        ASSERT_EQ(row.cValues, 13u);
        EXPECT_EQ(text(row, PR_SUBJECT_A), e.subject);
        EXPECT_EQ(text(row, PR_SENDER_NAME_A), e.sender);
        EXPECT_EQ(text(row, PR_SENDER_ADDRTYPE_A), "SMTP");
        EXPECT_EQ(text(row, PR_SENDER_EMAIL_ADDRESS_A), e.address);
        EXPECT_FALSE(binary(row, PR_SENDER_ENTRYID).empty());
        EXPECT_EQ(text(row, PR_CONVERSATION_TOPIC_A), e.topic);
        EXPECT_EQ((*number(row, PR_MESSAGE_FLAGS) & MSGFLAG_READ) != 0, e.read);
        EXPECT_EQ(number(row, PR_HASATTACH), e.attached ? 1 : 0);
        EXPECT_EQ(text(row, PR_MESSAGE_CLASS_A), "IPM.Note");
        EXPECT_FALSE(binary(row, PR_ENTRYID).empty());
        EXPECT_EQ(unixSecondsFromFileTime(find(row, PR_MESSAGE_DELIVERY_TIME)->Value.ft), e.date);
        // When the message came into its folder: a Maildir file delivered
        // (renamed into place) just now, however old its own time.
        EXPECT_GE(unixSecondsFromFileTime(find(row, PR_CREATION_TIME)->Value.ft), e.date);
        if (e.body) {
            EXPECT_EQ(text(row, PR_BODY_A), *e.body);
        } else {
            EXPECT_EQ(row.lpProps[5].ulPropTag, PROP_TAG(PT_ERROR, PROP_ID(PR_BODY_A)));
            EXPECT_EQ(row.lpProps[5].Value.err, MAPI_E_NOT_ENOUGH_MEMORY);
        }
    }
}

// A batch of rows is read at once (a store may read its messages side by
// side): each row, and the message opened from it, is its own.
TEST_P(ContractTest, ABatchOfRowsGivesEachMessageItsOwnRowAndContents) {
    constexpr int kMessages = 40;
    for (int i = 0; i < kMessages; ++i) {
        SampleMessage message;
        message.folder = "Projects/Orvane";
        message.subject = "Batch " + std::to_string(i);
        message.from = {"Alice Example", "alice@example.com"};
        message.to = {{"Bob Builder", "bob@example.com"}};
        message.date = 1704189600 + i * 60;
        message.read = false;
        message.body = "body " + std::to_string(i) + "\n";
        fixture_->deliver(message.folder, message);
    }
    MapiRef<IMAPITable> table;
    ASSERT_EQ(folder("Projects/Orvane")->GetContentsTable(MAPI_DEFERRED_ERRORS, table.out()), S_OK);
    SPropTagArray columns = contentsColumns();
    ASSERT_EQ(table->SetColumns(&columns, TBL_BATCH), S_OK);
    ASSERT_EQ(restrictToIpm(table.get()), S_OK);
    SRowSet* batch = nullptr;
    ASSERT_EQ(table->QueryRows(100, 0, &batch), S_OK);
    Rows rows(batch);
    std::set<std::string> seen;
    for (ULONG i = 0; i < rows->cRows; ++i) {
        const std::string subject = text(rows->aRow[i], PR_SUBJECT_A);
        if (subject.rfind("Batch ", 0) != 0) {
            continue;
        }
        SCOPED_TRACE(subject);
        const std::string body = "body " + subject.substr(6) + "\n";
        EXPECT_EQ(text(rows->aRow[i], PR_BODY_A), body);
        MapiRef<IMessage> message = openMessage(binary(rows->aRow[i], PR_ENTRYID));
        ASSERT_TRUE(message);
        EXPECT_EQ(textProp(message.get(), PR_SUBJECT_A), subject);
        EXPECT_EQ(textProp(message.get(), PR_BODY_A), body);
        seen.insert(subject);
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kMessages));
}

TEST_P(ContractTest, MessageGivesItsBodyRecipientsAndAttachments) {
    MapiRef<IMessage> message = openMessage(messageId("Inbox", "RE: Budget 2002"));
    ASSERT_TRUE(message);

    const ULONG wanted[] = {PR_SUBJECT_A, PR_SUBJECT_PREFIX_A, PR_NORMALIZED_SUBJECT_A,
                            PR_MESSAGE_CLASS_A, PR_SEARCH_KEY};
    SPropTagArray tags{5, wanted};
    ULONG count = 0;
    SPropValue* values = nullptr;
    ASSERT_EQ(message->GetProps(&tags, 0, &count, &values), MAPI_W_ERRORS_RETURNED);
    Props owned(values);
    ASSERT_EQ(count, 5u);
    EXPECT_STREQ(values[0].Value.lpszA, "RE: Budget 2002");
    EXPECT_STREQ(values[1].Value.lpszA, "RE: ");
    EXPECT_STREQ(values[2].Value.lpszA, "Budget 2002");
    EXPECT_EQ(values[4].ulPropTag, PROP_TAG(PT_ERROR, PROP_ID(PR_SEARCH_KEY)));
    EXPECT_EQ(values[4].Value.err, MAPI_E_NOT_FOUND);

    MapiRef<IStream> body;
    ASSERT_EQ(message->OpenProperty(PR_BODY_A, &IID_IStream, 0, 0, body.outAs<IUnknown>()), S_OK);
    EXPECT_EQ(readAll(body.get(), 100), longBody());

    MapiRef<IMAPITable> recipients;
    ASSERT_EQ(message->GetRecipientTable(MAPI_DEFERRED_ERRORS, recipients.out()), S_OK);
    Rows people = allRows(recipients.get(), {PR_ENTRYID, PR_DISPLAY_NAME_A, PR_ADDRTYPE_A,
                                             PR_EMAIL_ADDRESS_A, PR_SMTP_ADDRESS_A});
    ASSERT_EQ(people->cRows, 1u);
    EXPECT_EQ(text(people->aRow[0], PR_DISPLAY_NAME_A), "Alice Example");
    EXPECT_EQ(text(people->aRow[0], PR_ADDRTYPE_A), "SMTP");
    EXPECT_EQ(text(people->aRow[0], PR_SMTP_ADDRESS_A), "alice@example.com");

    MapiRef<IMAPITable> attachments;
    ASSERT_EQ(message->OpenProperty(PR_MESSAGE_ATTACHMENTS, &IID_IMAPITable, 0, 0,
                                    attachments.outAs<IUnknown>()),
              S_OK);
    Rows files = allRows(attachments.get(),
                         {PR_DISPLAY_NAME_A, PR_RECORD_KEY, PR_ATTACH_NUM, PR_ATTACH_SIZE,
                          PR_ATTACH_FILENAME_A, PR_ATTACH_LONG_FILENAME_A, PR_ATTACH_METHOD});
    ASSERT_EQ(files->cRows, 1u);
    const SRow& file = files->aRow[0];
    EXPECT_EQ(text(file, PR_DISPLAY_NAME_A), "report.pdf");
    EXPECT_EQ(text(file, PR_ATTACH_LONG_FILENAME_A), "report.pdf");
    EXPECT_EQ(number(file, PR_ATTACH_SIZE), static_cast<LONG>(attachmentBytes().size()));
    EXPECT_EQ(number(file, PR_ATTACH_METHOD), static_cast<LONG>(ATTACH_BY_VALUE));

    MapiRef<IAttach> attach;
    ASSERT_EQ(message->OpenAttach(static_cast<ULONG>(*number(file, PR_ATTACH_NUM)), nullptr, 0,
                                  attach.out()),
              S_OK);
    MapiRef<IStream> data;
    ASSERT_EQ(attach->OpenProperty(PR_ATTACH_DATA_BIN, &IID_IStream, 0, 0, data.outAs<IUnknown>()),
              S_OK);
    STATSTG stat{};
    ASSERT_EQ(data->Stat(&stat, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(stat.cbSize, attachmentBytes().size());
    EXPECT_EQ(readAll(data.get(), 1000), attachmentBytes());
    SPropValue* created = nullptr;
    ASSERT_EQ(HrGetOneProp(attach.get(), PR_CREATION_TIME, &created), S_OK);
    MAPIFreeBuffer(created);
}

TEST_P(ContractTest, EmbeddedMessageOpensAsAMessage) {
    MapiRef<IMessage> message = openMessage(messageId("Inbox", "Forward"));
    ASSERT_TRUE(message);
    MapiRef<IMAPITable> attachments;
    ASSERT_EQ(message->GetAttachmentTable(0, attachments.out()), S_OK);
    Rows files = allRows(attachments.get(), {PR_ATTACH_NUM, PR_DISPLAY_NAME_A, PR_ATTACH_METHOD});
    ASSERT_EQ(files->cRows, 1u);
    EXPECT_EQ(number(files->aRow[0], PR_ATTACH_METHOD), static_cast<LONG>(ATTACH_EMBEDDED_MSG));
    // Built without a name, the memory store's stays nameless; a Maildir
    // store names a message attached without a file name after its subject.
    if (GetParam() == "memory") {
        EXPECT_EQ(find(files->aRow[0], PR_DISPLAY_NAME_A), nullptr);
    } else {
        EXPECT_EQ(text(files->aRow[0], PR_DISPLAY_NAME_A), "Notes.eml");
    }

    MapiRef<IAttach> attach;
    ASSERT_EQ(message->OpenAttach(static_cast<ULONG>(*number(files->aRow[0], PR_ATTACH_NUM)),
                                  nullptr, 0, attach.out()),
              S_OK);
    MapiRef<IMessage> inner;
    ASSERT_EQ(
        attach->OpenProperty(PR_ATTACH_DATA_OBJ, &IID_IMessage, 0, 0, inner.outAs<IUnknown>()),
        S_OK);
    EXPECT_EQ(textProp(inner.get(), PR_SUBJECT_A), "Notes");
}

TEST_P(ContractTest, RecipientsKeepTheirKindAndOrder) {
    MapiRef<IMessage> message = openMessage(messageId("Inbox", "Plans"));
    ASSERT_TRUE(message);
    MapiRef<IMAPITable> table;
    ASSERT_EQ(message->GetRecipientTable(MAPI_DEFERRED_ERRORS, table.out()), S_OK);
    Rows rows = allRows(table.get(), {PR_DISPLAY_NAME_A, PR_EMAIL_ADDRESS_A, PR_RECIPIENT_TYPE});
    ASSERT_EQ(rows->cRows, 2u);
    EXPECT_EQ(text(rows->aRow[0], PR_DISPLAY_NAME_A), "Bob Builder");
    EXPECT_EQ(text(rows->aRow[0], PR_EMAIL_ADDRESS_A), "bob@example.com");
    EXPECT_EQ(number(rows->aRow[0], PR_RECIPIENT_TYPE), static_cast<LONG>(MAPI_TO));
    EXPECT_EQ(text(rows->aRow[1], PR_DISPLAY_NAME_A), "Carol Singer");
    EXPECT_EQ(number(rows->aRow[1], PR_RECIPIENT_TYPE), static_cast<LONG>(MAPI_CC));
}

TEST_P(ContractTest, SessionOpensAndComparesEntries) {
    Bytes message = messageId("Projects/Orvane", "Design");
    Bytes inbox = binaryProp(folder("Inbox").get(), PR_ENTRYID);
    struct Case {
        Bytes id;
        HRESULT result;
        ULONG type;
    };
    Bytes unknown{'n', 'o', 'n', 'e'};
    for (const Case& c : {Case{message, S_OK, MAPI_MESSAGE}, Case{inbox, S_OK, MAPI_FOLDER}}) {
        MapiRef<IUnknown> object;
        ULONG type = 0;
        EXPECT_EQ(session_->OpenEntry(static_cast<ULONG>(c.id.size()), c.id.data(), nullptr,
                                      MAPI_DEFERRED_ERRORS, &type, object.out()),
                  c.result);
        EXPECT_EQ(type, c.type);
    }
    MapiRef<IUnknown> object;
    ULONG type = 0;
    EXPECT_TRUE(FAILED(session_->OpenEntry(static_cast<ULONG>(unknown.size()), unknown.data(),
                                           nullptr, 0, &type, object.out())));

    ULONG same = 7;
    ASSERT_EQ(session_->CompareEntryIDs(static_cast<ULONG>(inbox.size()), inbox.data(),
                                        static_cast<ULONG>(inbox.size()), inbox.data(), 0, &same),
              S_OK);
    EXPECT_EQ(same, 1u);
    ASSERT_EQ(session_->CompareEntryIDs(static_cast<ULONG>(inbox.size()), inbox.data(),
                                        static_cast<ULONG>(message.size()), message.data(), 0,
                                        &same),
              S_OK);
    EXPECT_EQ(same, 0u);
}

TEST_P(ContractTest, AddressBookResolvesNamesAndListsContactFolders) {
    MapiRef<IAddrBook> book;
    ASSERT_EQ(session_->OpenAddressBook(0, nullptr, AB_NO_DIALOG, book.out()), S_OK);

    ADRLIST* list = nullptr;
    ASSERT_EQ(allocateAdrList(1, &list), S_OK);
    void* value = nullptr;
    ASSERT_EQ(MAPIAllocateBuffer(sizeof(SPropValue), &value), S_OK);
    list->aEntries[0].cValues = 1;
    list->aEntries[0].rgPropVals = static_cast<SPropValue*>(value);
    list->aEntries[0].rgPropVals[0].ulPropTag = PR_DISPLAY_NAME_A;
    list->aEntries[0].rgPropVals[0].Value.lpszA = const_cast<char*>("alice example");
    ASSERT_EQ(book->ResolveName(0, 0, nullptr, list), S_OK);
    const SPropValue* id =
        find(list->aEntries[0].rgPropVals, list->aEntries[0].cValues, PR_ENTRYID);
    ASSERT_NE(id, nullptr);
    Bytes aliceId(id->Value.bin.lpb, id->Value.bin.lpb + id->Value.bin.cb);
    FreePadrlist(list);

    MapiRef<IMailUser> alice;
    ULONG type = 0;
    ASSERT_EQ(session_->OpenEntry(static_cast<ULONG>(aliceId.size()), aliceId.data(), nullptr,
                                  MAPI_DEFERRED_ERRORS, &type, alice.outAs<IUnknown>()),
              S_OK);
    EXPECT_EQ(type, MAPI_MAILUSER);
    EXPECT_EQ(textProp(alice.get(), PR_EMAIL_ADDRESS_A), "alice@example.com");

    MapiRef<IABContainer> root;
    ASSERT_EQ(book->OpenEntry(0, nullptr, nullptr, 0, &type, root.outAs<IUnknown>()), S_OK);
    MapiRef<IMAPITable> containers;
    ASSERT_EQ(root->GetHierarchyTable(CONVENIENT_DEPTH, containers.out()), S_OK);
    SPropValue notSpecific{PR_DISPLAY_TYPE, 0, {}};
    notSpecific.Value.l = DT_NOT_SPECIFIC;
    SRestriction onlyContacts{};
    onlyContacts.rt = RES_PROPERTY;
    onlyContacts.res.resProperty = {RELOP_EQ, PR_DISPLAY_TYPE, &notSpecific};
    const ULONG columns[] = {PR_ENTRYID, PR_DISPLAY_TYPE, PR_DISPLAY_NAME_A};
    SPropTagArray tags{3, columns};
    SRowSet* raw = nullptr;
    ASSERT_EQ(HrQueryAllRows(containers.get(), &tags, &onlyContacts, nullptr, 0, &raw), S_OK);
    Rows rows(raw);
    ASSERT_EQ(rows->cRows, 1u);
    Bytes contactsId = binary(rows->aRow[0], PR_ENTRYID);

    MapiRef<IABContainer> contacts;
    ASSERT_EQ(book->OpenEntry(static_cast<ULONG>(contactsId.size()), contactsId.data(), nullptr, 0,
                              &type, contacts.outAs<IUnknown>()),
              S_OK);
    MapiRef<IMAPITable> entries;
    ASSERT_EQ(contacts->GetContentsTable(0, entries.out()), S_OK);
    ASSERT_EQ(entries->SeekRow(BOOKMARK_BEGINNING, 0, nullptr), S_OK);
    ASSERT_EQ(entries->QueryRows(1, 0, &raw), S_OK);
    Rows entry(raw);
    ASSERT_EQ(entry->cRows, 1u);
    EXPECT_EQ(text(entry->aRow[0], PR_DISPLAY_NAME_A), "Alice Example (alice@example.com)");
    EXPECT_EQ(binary(entry->aRow[0], PR_ENTRYID), aliceId);

    ASSERT_EQ(allocateAdrList(1, &list), S_OK);
    ASSERT_EQ(MAPIAllocateBuffer(sizeof(SPropValue), &value), S_OK);
    list->aEntries[0].cValues = 1;
    list->aEntries[0].rgPropVals = static_cast<SPropValue*>(value);
    list->aEntries[0].rgPropVals[0].ulPropTag = PR_DISPLAY_NAME_A;
    list->aEntries[0].rgPropVals[0].Value.lpszA = const_cast<char*>("Nobody Known");
    EXPECT_EQ(book->ResolveName(0, 0, nullptr, list), MAPI_E_NOT_FOUND);
    FreePadrlist(list);
}

class NotificationContractTest : public ContractTest {
protected:
    void SetUp() override {
        ContractTest::SetUp();
        sink_ = RecordingSink::create();
        ASSERT_EQ(store_->Advise(0, nullptr,
                                 fnevObjectCreated | fnevObjectDeleted | fnevObjectMoved, sink_,
                                 &connection_),
                  S_OK);
    }
    void TearDown() override {
        if (connection_ != 0) {
            EXPECT_EQ(store_->Unadvise(connection_), S_OK);
        }
        sink_->Release();
        ContractTest::TearDown();
    }

    RecordingSink* sink_ = nullptr;
    ULONG connection_ = 0;
};

TEST_P(NotificationContractTest, DeliveredMessageRaisesCreatedWithAnOpenableId) {
    SampleMessage fresh = sampleMessages()[0];
    fresh.subject = "Fresh";
    fresh.read = false;
    fixture_->deliver("Inbox", fresh);
    auto notice = sink_->waitFor(fnevObjectCreated);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->objectType, MAPI_MESSAGE);
    EXPECT_EQ(notice->parentId, binaryProp(folder("Inbox").get(), PR_ENTRYID));
    MapiRef<IMessage> message = openMessage(notice->entryId);
    ASSERT_TRUE(message);
    EXPECT_EQ(textProp(message.get(), PR_SUBJECT_A), "Fresh");
}

TEST_P(NotificationContractTest, RemovedMessageRaisesDeletedWithItsId) {
    Bytes id = messageId("Inbox", "Plans");
    fixture_->remove("Inbox", "Plans");
    auto notice = sink_->waitFor(fnevObjectDeleted);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->entryId, id);
    MapiRef<IUnknown> gone;
    ULONG type = 0;
    EXPECT_EQ(session_->OpenEntry(static_cast<ULONG>(id.size()), id.data(), nullptr, 0, &type,
                                  gone.out()),
              MAPI_E_NOT_FOUND);
}

TEST_P(NotificationContractTest, MessageMovedAcrossFoldersRaisesMovedWithBothIds) {
    Bytes oldId = messageId("Projects/Orvane", "Design");
    fixture_->move("Design", "Projects/Orvane", "Inbox");
    auto notice = sink_->waitFor(fnevObjectMoved);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->oldId, oldId);
    EXPECT_EQ(notice->oldParentId, binaryProp(folder("Projects/Orvane").get(), PR_ENTRYID));
    EXPECT_EQ(notice->parentId, binaryProp(folder("Inbox").get(), PR_ENTRYID));
    EXPECT_NE(notice->entryId, oldId);
    MapiRef<IMessage> message = openMessage(notice->entryId);
    ASSERT_TRUE(message);
    EXPECT_EQ(textProp(message.get(), PR_SUBJECT_A), "Design");
}

TEST_P(NotificationContractTest, NothingArrivesAfterUnadvise) {
    ASSERT_EQ(store_->Unadvise(connection_), S_OK);
    connection_ = 0;
    fixture_->remove("Trash", "Thrown away");
    // A second sink, advised after, sees the next change; the first saw none.
    RecordingSink* later = RecordingSink::create();
    ULONG connection = 0;
    ASSERT_EQ(store_->Advise(0, nullptr, fnevObjectDeleted, later, &connection), S_OK);
    fixture_->remove("Sent", "Sent one");
    EXPECT_TRUE(later->waitFor(fnevObjectDeleted));
    EXPECT_EQ(store_->Unadvise(connection), S_OK);
    later->Release();
    for (const Notice& notice : sink_->notices()) {
        ADD_FAILURE() << "notice after Unadvise: " << notice.eventType;
    }
}

INSTANTIATE_TEST_SUITE_P(Providers, ContractTest, ::testing::Values("memory", "maildir"),
                         [](const auto& info) { return info.param; });
INSTANTIATE_TEST_SUITE_P(Providers, NotificationContractTest,
                         ::testing::Values("memory", "maildir"),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace orvane::platform::mapi::testing
