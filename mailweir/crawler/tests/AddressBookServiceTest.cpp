#include "orvane/mailweir/AddressBookService.h"

#include <gtest/gtest.h>
#include <orvane/platform/mapi/IMAPISession.h>
#include <orvane/platform/mapi/MapiRef.h>
#include <orvane/platform/mapi/memory/MemoryProvider.h>

namespace orvane {
namespace {

using namespace platform::mapi;
using platform::mapi::memory::MemoryProvider;

// A directory (display type DT_GLOBAL) and the mail client's contacts
// (DT_NOT_SPECIFIC), as a company's mail system has them.
class AddressBookServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        provider_ = std::make_shared<MemoryProvider>();
        provider_->addProfile("Work", true);
        auto& book = provider_->addressBook();
        auto& directory = book.addContainer(book.root(), "Directory", DT_GLOBAL);
        auto& contacts = book.addContainer(book.root(), "Contacts", DT_NOT_SPECIFIC);
        bob_ = book.addUser(directory, "Bob Corp", "/o=corp/cn=bob",
                            {"smtp:bob@old.example", "SMTP:Bob@Corp.Example"})
                   .binary(PR_ENTRYID);
        carolDirectory_ = book.addUser(directory, "Carol", "carol@corp.example").binary(PR_ENTRYID);
        carolContact_ = book.addUser(contacts, "Carol Home", "carol@home.example", {},
                                     "Carol Home (carol@home.example)")
                            .binary(PR_ENTRYID);
        // Listed by the name and address searched for, though the entry
        // itself names another address.
        dana_ =
            book.addUser(contacts, "Dana", "dana@elsewhere.example", {}, "Dana (dana@example.com)")
                .binary(PR_ENTRYID);
        installProvider(provider_);
        MAPIINIT_0 init{MAPI_INIT_VERSION, MAPI_MULTITHREAD_NOTIFICATIONS};
        ASSERT_EQ(MAPIInitialize(&init), S_OK);
        ASSERT_EQ(MAPILogonEx(0, "", nullptr, 0x51, session_.out()), S_OK);
    }
    void TearDown() override {
        session_.reset();
        MAPIUninitialize();
        installProvider(nullptr);
    }

    std::shared_ptr<MemoryProvider> provider_;
    MapiRef<IMAPISession> session_;
    Bytes bob_, carolDirectory_, carolContact_, dana_;
};

TEST_F(AddressBookServiceTest, FindsEntriesByResolvingOrInTheContactFolders) {
    struct Case {
        std::u16string name;
        std::u16string address;
        HRESULT result;
        Bytes* expected;
    };
    const Case cases[] = {
        // Resolved; the primary proxy address matches with "smtp:" added and in any case.
        {u"Bob Corp", u"bob@corp.example", S_OK, &bob_},
        // Resolves to the directory's Carol, whose address differs; found in the contacts.
        {u"Carol", u"carol@home.example", S_OK, &carolContact_},
        // The "Name (address)" row is taken without reading the entry's addresses.
        {u"Dana", u"dana@example.com", S_OK, &dana_},
        {u"Carol", u"carol@nowhere.example", MAPI_E_NOT_FOUND, nullptr},
        {u"Nobody", u"nobody@example.com", MAPI_E_NOT_FOUND, nullptr},
    };
    AddressBookService service(session_.get());
    for (const Case& c : cases) {
        EntryIdBuffer found;
        HRESULT hr = service.findEntryId(c.name, c.address, found);
        EXPECT_EQ(hr, c.result);
        if (c.expected != nullptr && SUCCEEDED(hr)) {
            EXPECT_EQ(Bytes(found.lpb, found.lpb + found.cb), *c.expected);
        }
    }
}

TEST_F(AddressBookServiceTest, ShowsDetailsOfAnEntryAndReportsFailures) {
    AddressBookService service(session_.get());
    EntryIdBuffer entry;
    ASSERT_EQ(entry.assign(static_cast<ULONG>(bob_.size()), bob_.data()), S_OK);
    std::u16string why;
    EXPECT_EQ(service.showDetails(entry, why), S_OK);
    EXPECT_EQ(provider_->addressBook().shownDetails(), std::vector<Bytes>{bob_});

    provider_->faults()->fail("IMAPISession::OpenAddressBook", MAPI_E_NO_ACCESS);
    EXPECT_EQ(service.showDetails(entry, why), MAPI_E_NO_ACCESS);
    EXPECT_EQ(why, u"");
    EntryIdBuffer none;
    EXPECT_EQ(service.findEntryId(u"Bob Corp", u"bob@corp.example", none), MAPI_E_NO_ACCESS);
}

} // namespace
} // namespace orvane
