#include "orvane/mailweir/OutlookAutomation.h"

#include "orvane/mailweir/MapiPropertyHelpers.h"
#include "support/CrawlerFixture.h"
#include "support/RecordingMailClient.h"

#include <climits>
#include <fstream>
#include <orvane/platform/registry/HiveLocations.h>
#include <orvane/platform/registry/RegistryKey.h>
#include <orvane/platform/shell/DesktopHandover.h>
#include <sys/stat.h>
#include <vestrel/TextEncoding.h>
#include <vestrel/testing/ScopedVariable.h>
#include <vestrel/testing/TempFolder.h>

namespace orvane::testing {
namespace {

using namespace platform::mapi;
namespace registry = platform::registry;

class OutlookAutomationTest : public CrawlerFixture {
protected:
    void SetUp() override {
        CrawlerFixture::SetUp();
        client_ = std::make_shared<RecordingMailClient>();
        setMailClient(client_);
        registry::HiveLocations locations;
        locations.userFolder = temp_.path() / "user";
        locations.machineFolder = temp_.path() / "machine";
        locations.runtimeFolder = temp_.path() / "run";
        std::filesystem::create_directories(locations.runtimeFolder);
        std::filesystem::permissions(locations.runtimeFolder, std::filesystem::perms::owner_all);
        registry::HiveLocations::setDefault(locations);
    }
    void TearDown() override {
        registry::HiveLocations::setDefault(registry::HiveLocations::fromEnvironment());
        setMailClient(nullptr);
        CrawlerFixture::TearDown();
    }

    static std::u16string hexOf(const Bytes& id) {
        return entryIdToHex(static_cast<ULONG>(id.size()), id.data());
    }

    // The announcement's bytes, or nothing.
    static std::optional<std::vector<std::uint8_t>> announced(const std::u16string& name) {
        registry::RegistryKey key;
        registry::RegistryValue value;
        if (registry::RegistryKey::root(registry::RootKey::currentUser)
                    .open(u"Software\\Vestrel\\Orvane\\OSWatcher\\Attachment", registry::kKeyRead,
                          key) != registry::kErrorSuccess ||
            key.queryValue(name, value) != registry::kErrorSuccess) {
            return std::nullopt;
        }
        return value.data;
    }

    static std::vector<std::uint8_t> utf16le(const std::u16string& text) {
        std::vector<std::uint8_t> bytes;
        for (char16_t c : text) {
            bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(c >> 8));
        }
        return bytes;
    }

    static std::string contents(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    vestrel::testing::TempFolder temp_;
    vestrel::testing::ScopedVariable tmpdir_{"TMPDIR", temp_.path().c_str()};
    std::shared_ptr<RecordingMailClient> client_;
};

TEST_F(OutlookAutomationTest, AMessageIsRetriedWithItsStoreIdentifier) {
    MemoryMessage& message = inbox_->addMessage("Hello");
    const std::u16string id = hexOf(message.entryId());
    OutlookAutomation automation;
    EXPECT_TRUE(automation.displayMessage(id));
    client_->findsWithoutStore = false;
    // Without MAPI in this process the retry is skipped.
    EXPECT_FALSE(automation.displayMessage(id));
    logOn();
    EXPECT_TRUE(automation.displayMessage(id));
    const std::vector<std::pair<std::u16string, std::u16string>> expected = {
        {id, u""}, {id, u""}, {id, u""}, {id, hexOf(mailbox_->entryId())}};
    EXPECT_EQ(client_->displayed, expected);

    client_->findsWithStore = false;
    EXPECT_FALSE(automation.displayMessage(id));
}

TEST_F(OutlookAutomationTest, IdentifiersFromOutsideMustBeHex) {
    OutlookAutomation automation;
    const std::u16string bads[] = {u"", u"ABC", u"0G", u"../..", std::u16string(u"4D\0D", 4)};
    for (const std::u16string& bad : bads) {
        EXPECT_FALSE(automation.displayMessage(bad));
        EXPECT_FALSE(automation.openAttachment(nullptr, u"a", bad));
    }
    EXPECT_TRUE(client_->displayed.empty());
    EXPECT_TRUE(isHexEntryId(u"00ffAB"));
}

TEST_F(OutlookAutomationTest, AClientThatIsNotRunningIsStartedFirst) {
    client_->running = false;
    OutlookAutomation automation;
    EXPECT_FALSE(automation.displayMessage(u"00"));
    EXPECT_EQ(client_->launches, 1);
    EXPECT_TRUE(client_->displayed.empty());
    client_->running = true;
    EXPECT_TRUE(automation.displayContact(u"ann@example.org", u"Ann"));
    EXPECT_EQ(client_->contacts.size(), 1u);
}

TEST_F(OutlookAutomationTest, AttachmentNamesAreCleaned) {
    struct Case {
        std::u16string name;
        std::u16string cleaned;
    };
    const std::u16string longName(300, u'x');
    const Case cases[] = {{u"report.doc", u"report.doc"},
                          {u"C:\\Users\\ann\\report.doc", u"report.doc"},
                          {u"dir/sub:file?.txt", u"unknown.txt"},
                          {u".doc", u"unknown.doc"},
                          {u"folder\\", u"unknown"},
                          {u"..", u"unknown.."},
                          {u".", u"unknown."},
                          {std::u16string(u"evil\0name", 9), u"name"},
                          {longName, std::u16string(NAME_MAX - 4, u'x')}};
    for (const Case& c : cases) {
        std::u16string cleaned;
        cleanFileName(c.name, cleaned);
        EXPECT_EQ(cleaned, c.cleaned);
    }
}

TEST_F(OutlookAutomationTest, AnAttachmentIsSavedPrivatelyOpenedAndAnnounced) {
    MemoryMessage& message = inbox_->addMessage("With files");
    message.addAttachment("C:\\docs\\report.pdf", "first pdf");
    message.addAttachment("C:\\docs\\report.pdf", "second pdf");
    MemoryMessage& forwarded = message.addEmbeddedMessage("Forwarded: Notes");
    forwarded.props().set(PR_BODY_A, std::string("The notes' text."));
    MAPIManager& manager = logOn();
    const std::u16string id = hexOf(message.entryId());
    OutlookAutomation automation;

    ASSERT_TRUE(automation.openAttachment(&manager, u"c:\\DOCS\\report.pdf", id));
    ASSERT_EQ(client_->opened.size(), 1u);
    const std::filesystem::path saved = client_->opened[0];
    EXPECT_EQ(saved.filename(), "report.pdf");
    EXPECT_EQ(saved.parent_path().parent_path(), temp_.path());
    EXPECT_TRUE(saved.parent_path().filename().string().starts_with("orvane-attachment-"));
    EXPECT_EQ(contents(saved), "first pdf"); // the first in table order
    struct stat info {};
    ASSERT_EQ(::stat(saved.parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(saved.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::optional<std::vector<std::uint8_t>> data = announced(u"report.pdf");
    ASSERT_TRUE(data.has_value());
    // The copy's path tells it from every other copy of the same name.
    EXPECT_EQ(*data, utf16le(id + u'\0' + u"c:\\DOCS\\report.pdf" + u'\0' + u'\0' +
                             vestrel::pathText(saved.string()) + u'\0'));
    // The same bytes stay beside the copy once the announcement is taken.
    EXPECT_EQ(platform::shell::readHandoverRecord(saved), data);

    // An embedded message: its text body in a ".txt" file, announced
    // without the ".txt".
    ASSERT_TRUE(automation.openAttachment(&manager, u"Forwarded: Notes", id));
    const std::filesystem::path text = client_->opened[1];
    EXPECT_EQ(text.filename(), " Notes.txt");
    EXPECT_EQ(contents(text), "The notes' text.");
    EXPECT_TRUE(announced(u" Notes").has_value());
}

TEST_F(OutlookAutomationTest, OnlyTheDisplayNameIsMatchedWhenThereIsOne) {
    MemoryMessage& message = inbox_->addMessage("Mail");
    message.addAttachment("shown.txt", "x").set(PR_ATTACH_LONG_FILENAME_A, std::string("file.txt"));
    MemoryMessage& other = inbox_->addMessage("No attachments");
    MAPIManager& manager = logOn();
    OutlookAutomation automation;
    EXPECT_FALSE(automation.openAttachment(&manager, u"file.txt", hexOf(message.entryId())));
    EXPECT_FALSE(automation.openAttachment(&manager, u"shown.txt", hexOf(other.entryId())));
    EXPECT_TRUE(client_->opened.empty());

    // Not opened: the file stays, but nothing is announced.
    client_->opens = false;
    EXPECT_FALSE(automation.openAttachment(&manager, u"shown.txt", hexOf(message.entryId())));
    EXPECT_EQ(client_->opened.size(), 1u);
    EXPECT_FALSE(announced(u"file.txt").has_value());
}

} // namespace
} // namespace orvane::testing
