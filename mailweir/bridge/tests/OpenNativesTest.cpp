#include "MailAgentTest.h"
#include "orvane/mailweir/Mailweir.h"

#include <orvane/platform/mapi/IMAPISession.h>
#include <orvane/platform/registry/HiveLocations.h>
#include <vestrel/testing/ScopedVariable.h>
#include <vestrel/testing/TempFolder.h>

namespace orvane {
namespace {

namespace mapi = platform::mapi;

// Showing what the user opens from a legend: the mail client is the test's,
// the attachment goes to a private temporary folder and registry.
class OpenNativesTest : public MailAgentTest {
protected:
    void SetUp() override {
        MailAgentTest::SetUp();
        platform::registry::HiveLocations locations;
        locations.userFolder = temp.path() / "user";
        locations.machineFolder = temp.path() / "machine";
        locations.runtimeFolder = temp.path() / "run";
        std::filesystem::create_directories(locations.runtimeFolder);
        std::filesystem::permissions(locations.runtimeFolder, std::filesystem::perms::owner_all);
        platform::registry::HiveLocations::setDefault(locations);

        auto& book = provider->addressBook();
        auto& contacts = book.addContainer(book.root(), "Contacts", mapi::DT_NOT_SPECIFIC);
        ann = book.addUser(contacts, "Ann Example", "ann@example.org").binary(mapi::PR_ENTRYID);
        mapi::memory::MemoryMessage& plans = inbox->addMessage("Plans");
        plans.addAttachment("notes.txt", "some notes");
        plansId =
            entryIdToHex(static_cast<mapi::ULONG>(plans.entryId().size()), plans.entryId().data());
        ASSERT_EQ(Mailweir::initMAPI(), nullptr);
    }
    void TearDown() override {
        platform::registry::HiveLocations::setDefault(
            platform::registry::HiveLocations::fromEnvironment());
        MailAgentTest::TearDown();
    }

    static bool hasSession() {
        mapi::IMAPISession* session = nullptr;
        MAPISessionManager::getSession(session);
        return session != nullptr;
    }

    vestrel::testing::TempFolder temp;
    vestrel::testing::ScopedVariable tmpdir{"TMPDIR", temp.path().c_str()};
    mapi::Bytes ann;
    std::u16string plansId;
};

TEST_F(OpenNativesTest, CheckOutlookWithTrueAssumesTheClientRuns) {
    client->running = false;
    EXPECT_EQ(Java_com_vestrel_outlook_OutlookAgent_checkOutlook(env(), agent.get(), JNI_TRUE),
              JNI_TRUE);
    EXPECT_EQ(thrown(), u"");
    EXPECT_EQ(client->launches, 0);
    EXPECT_FALSE(hasSession());
    EXPECT_EQ(Java_com_vestrel_outlook_OutlookAgent_checkOutlook(env(), agent.get(), JNI_FALSE),
              JNI_FALSE);
    EXPECT_EQ(thrown(), u"");
    EXPECT_FALSE(hasSession());
    client->running = true;
    EXPECT_EQ(Java_com_vestrel_outlook_OutlookAgent_checkOutlook(env(), agent.get(), JNI_FALSE),
              JNI_TRUE);
    EXPECT_TRUE(hasSession()) << "the running client's session";
}

TEST_F(OpenNativesTest, MessagesShowInTheMailClient) {
    struct Row {
        const char* what;
        std::u16string url;
        bool found;
        std::u16string expected;
        std::size_t asked;
    };
    const Row rows[] = {
        {"shown", u"outlook:/" + plansId, true, u"", 1},
        {"not found by the client", u"outlook:/" + plansId, false,
         u"vestrel.com.orvane.OutlookAgent errJNIOpenMessageFailed", 1},
        {"a person URL", u"smtp:ann%40example.org", true,
         u"vestrel.com.orvane.OutlookAgent errJNIOpenMessageFailed", 0},
    };
    for (const Row& row : rows) {
        client->displayed.clear();
        client->findsWithoutStore = client->findsWithStore = row.found;
        auto url = javaString(row.url);
        Java_com_vestrel_outlook_OutlookAgent_openMailMessage(env(), agent.get(), url.get());
        EXPECT_EQ(thrown(), row.expected) << row.what;
        ASSERT_EQ(!client->displayed.empty(), row.asked >= 1) << row.what;
        if (row.asked > 0) {
            EXPECT_EQ(client->displayed[0].first, plansId) << row.what;
        }
    }
}

TEST_F(OpenNativesTest, PeopleShowTheirDetailsOrTheContactWindow) {
    ASSERT_EQ(Mailweir::startSession(), nullptr);
    struct Row {
        const char* what;
        std::u16string person;
        std::u16string name;
        bool details;
        std::pair<std::u16string, std::u16string> contact;
    };
    const Row rows[] = {
        {"a name in apostrophes and an escaped address",
         u"smtp:ann%40example.org",
         u"'Ann Example'",
         true,
         {}},
        {"a plain address", u"ann@example.org", u"Ann Example", true, {}},
        {"an apostrophe alone",
         u"smtp:nobody%40example.org",
         u"'",
         false,
         {u"nobody@example.org", u""}},
        {"an apostrophe at one end stays",
         u"nobody@example.org",
         u"Bob'",
         false,
         {u"nobody@example.org", u"Bob'"}},
    };
    for (const Row& row : rows) {
        client->contacts.clear();
        const std::size_t shownBefore = provider->addressBook().shownDetails().size();
        auto person = javaString(row.person);
        auto name = javaString(row.name);
        Java_com_vestrel_outlook_OutlookAgent_openContact(env(), agent.get(), person.get(),
                                                          name.get());
        EXPECT_EQ(thrown(), u"") << row.what;
        const auto shown = provider->addressBook().shownDetails();
        if (row.details) {
            ASSERT_EQ(shown.size(), shownBefore + 1) << row.what;
            EXPECT_EQ(shown.back(), ann) << row.what;
            EXPECT_TRUE(client->contacts.empty()) << row.what;
        } else {
            EXPECT_EQ(shown.size(), shownBefore) << row.what;
            EXPECT_EQ(client->contacts,
                      (std::vector<std::pair<std::u16string, std::u16string>>{row.contact}))
                << row.what;
        }
    }
    // A client that cannot show the person: the user is told.
    client->showsContacts = false;
    auto nobody = javaString(u"nobody@example.org");
    auto name = javaString(u"Nobody");
    Java_com_vestrel_outlook_OutlookAgent_openContact(env(), agent.get(), nobody.get(), name.get());
    EXPECT_EQ(thrown(), u"vestrel.com.orvane.OutlookAgent errJNIOpenContactFailed");
}

// A card is found by the name the person's mail gives them in any script,
// compared without regard to case, or by any address the card holds.
TEST_F(OpenNativesTest, PeopleWithNamesInAnyScriptGetTheirCards) {
    ASSERT_EQ(Mailweir::startSession(), nullptr);
    auto& book = provider->addressBook();
    auto& contacts = book.addContainer(book.root(), "Cards", mapi::DT_NOT_SPECIFIC);
    struct Row {
        const char* card; // the card's name, UTF-8
        const char* address;
        std::u16string name; // as the person's mail gives it
        std::u16string person;
    };
    const Row rows[] = {
        {"Zo\u00eb Br\u00f6nte", "zoe@example.org", u"Zo\u00eb Br\u00f6nte",
         u"smtp:zoe%40example.org"},
        {"\u00c5sa \u00d6berg", "asa@example.se", u"\u00c5SA \u00d6BERG", u"asa@example.se"},
        {"J\u00fcrgen M\u00fcller", "jm@example.de", u"M\u00fcller, J\u00fcrgen", u"jm@example.de"},
        {"\u041d\u0430\u0442\u0430\u043b\u044c\u044f \u0418\u0432\u0430\u043d\u043e\u0432\u0430",
         "natalya@example.ru",
         u"\u041d\u0430\u0442\u0430\u043b\u044c\u044f \u0418\u0432\u0430\u043d\u043e\u0432\u0430",
         u"natalya@example.ru"},
        {"\u0393\u03b9\u03ce\u03c1\u03b3\u03bf\u03c2 "
         "\u03a0\u03b1\u03c0\u03b1\u03b4\u03cc\u03c0\u03bf\u03c5\u03bb\u03bf\u03c2",
         "giorgos@example.gr",
         u"\u0393\u03b9\u03ce\u03c1\u03b3\u03bf\u03c2 "
         u"\u03a0\u03b1\u03c0\u03b1\u03b4\u03cc\u03c0\u03bf\u03c5\u03bb\u03bf\u03c2",
         u"giorgos@example.gr"},
        {"\u5c71\u7530\u592a\u90ce", "taro@example.jp", u"\u5c71\u7530\u592a\u90ce",
         u"taro@example.jp"},
        {"\u738b\u5c0f\u660e", "xiaoming@example.cn", u"'\u738b\u5c0f\u660e'",
         u"xiaoming@example.cn"},
    };
    std::vector<mapi::Bytes> entries;
    for (const Row& row : rows) {
        entries.push_back(book.addUser(contacts, row.card, row.address,
                                       {std::string("SMTP:") + row.address},
                                       std::string(row.card) + " (" + row.address + ")")
                              .binary(mapi::PR_ENTRYID));
    }
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].card);
        client->contacts.clear();
        const std::size_t shownBefore = provider->addressBook().shownDetails().size();
        auto person = javaString(rows[i].person);
        auto name = javaString(rows[i].name);
        Java_com_vestrel_outlook_OutlookAgent_openContact(env(), agent.get(), person.get(),
                                                          name.get());
        EXPECT_EQ(thrown(), u"");
        const auto shown = provider->addressBook().shownDetails();
        ASSERT_EQ(shown.size(), shownBefore + 1) << "the card is not shown";
        EXPECT_EQ(shown.back(), entries[i]);
        EXPECT_TRUE(client->contacts.empty()) << "a new mail was started instead";
    }
}

TEST_F(OpenNativesTest, AttachmentsOpenFromAPrivateFolder) {
    ASSERT_EQ(Mailweir::startSession(), nullptr);
    auto url = javaString(u"outlook_file:/" + plansId + u"?notes.txt");
    Java_com_vestrel_outlook_OutlookAgent_openFile(env(), agent.get(), url.get());
    EXPECT_EQ(thrown(), u"");
    ASSERT_EQ(client->opened.size(), 1u);
    const std::filesystem::path saved = client->opened[0];
    EXPECT_EQ(saved.filename(), "notes.txt");
    EXPECT_EQ(saved.parent_path().parent_path(), temp.path());
}

TEST_F(OpenNativesTest, AnAttachmentThatDoesNotOpenIsAnError) {
    ASSERT_EQ(Mailweir::startSession(), nullptr);
    struct Row {
        const char* what;
        std::u16string url;
        bool opens;
        std::size_t tried;
    };
    const Row rows[] = {
        {"a message URL is no attachment", u"outlook:/" + plansId, true, 0},
        {"no attachment of that name", u"outlook_file:/" + plansId + u"?other.txt", true, 0},
        {"the desktop's opener fails", u"outlook_file:/" + plansId + u"?notes.txt", false, 1},
    };
    for (const Row& row : rows) {
        client->opened.clear();
        client->opens = row.opens;
        auto url = javaString(row.url);
        Java_com_vestrel_outlook_OutlookAgent_openFile(env(), agent.get(), url.get());
        EXPECT_EQ(thrown(), u"vestrel.com.orvane.OutlookAgent errBadAttachment") << row.what;
        EXPECT_EQ(client->opened.size(), row.tried) << row.what;
    }
}

TEST_F(OpenNativesTest, AClientThatWasNotRunningIsStartedWithASession) {
    client->running = false;
    // Started, but it never comes up: the session is started all the same.
    auto url = javaString(u"outlook_file:/" + plansId + u"?notes.txt");
    Java_com_vestrel_outlook_OutlookAgent_openFile(env(), agent.get(), url.get());
    EXPECT_EQ(thrown(), u"");
    EXPECT_EQ(client->launches, 1);
    EXPECT_TRUE(hasSession());
    auto lines = logLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        u"DEBUG com.vestrel.outlook.OutlookAgent: openFile: Noticed outlook is "
                        u"running, getting session"),
              lines.end());
}

TEST_F(OpenNativesTest, AFailedSessionStartIsOneException) {
    client->running = false;
    provider->faults()->fail("MAPILogonEx", mapi::MAPI_E_NETWORK_ERROR);
    using Call = std::function<void()>;
    auto file = javaString(u"outlook_file:/" + plansId + u"?notes.txt");
    auto person = javaString(std::string("smtp:ann%40example.org"));
    auto name = javaString(std::string("Ann Example"));
    const std::pair<const char*, Call> calls[] = {
        {"openFile",
         [&] { Java_com_vestrel_outlook_OutlookAgent_openFile(env(), agent.get(), file.get()); }},
        {"openContact",
         [&] {
             Java_com_vestrel_outlook_OutlookAgent_openContact(env(), agent.get(), person.get(),
                                                               name.get());
         }},
    };
    for (const auto& [what, call] : calls) {
        call();
        const std::u16string exception = thrown();
        EXPECT_TRUE(exception.starts_with(u"vestrel.com.orvane.OutlookAgent err"))
            << what << ": " << std::string(exception.begin(), exception.end());
        EXPECT_TRUE(client->opened.empty()) << what;
        EXPECT_TRUE(client->contacts.empty()) << what;
    }
}

} // namespace
} // namespace orvane
