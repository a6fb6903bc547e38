#include "orvane/watcher/OutlookAttachment.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <vestrel/NounUrl.h>
#include <vestrel/testing/TempFolder.h>

namespace orvane::watcher {
namespace {

namespace registry = platform::registry;

std::vector<std::uint8_t> utf16(std::u16string_view text) {
    std::vector<std::uint8_t> bytes;
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

// A registry in a temporary folder with the announcement key, written as
// the crawler and the add-in write it.
class OutlookAttachmentTest : public ::testing::Test {
protected:
    OutlookAttachmentTest() {
        locations.userFolder = folder.path() / "user";
        locations.machineFolder = folder.path() / "machine";
        locations.runtimeFolder = folder.path() / "runtime";
        std::filesystem::create_directory(locations.runtimeFolder);
        std::filesystem::permissions(locations.runtimeFolder, std::filesystem::perms::owner_all);
        root = registry::RegistryKey::root(registry::RootKey::currentUser, locations);
        registry::RegistryKey parent;
        EXPECT_EQ(root.create(u"Software\\Vestrel\\Orvane\\OSWatcher",
                              registry::KeyOptions::nonVolatile, registry::kKeyAllAccess, parent),
                  0u);
        EXPECT_EQ(parent.create(u"Attachment", registry::KeyOptions::isVolatile,
                                registry::kKeyAllAccess, key),
                  0u);
    }

    // The crawler's layout: two texts; the add-in's adds one zero byte.
    void announce(std::u16string_view name, std::u16string_view entryId,
                  std::u16string_view displayName, bool trailingByte = false) {
        auto data = utf16(entryId);
        const auto second = utf16(displayName);
        data.insert(data.end(), second.begin(), second.end());
        if (trailingByte) {
            data.push_back(0);
        }
        ASSERT_EQ(key.setValue(name, registry::ValueType::binary, data), 0u);
    }

    std::vector<std::u16string> valueNames() const {
        std::vector<std::u16string> names;
        std::u16string name;
        for (std::uint32_t i = 0; key.enumValue(i, name, nullptr) == 0; ++i) {
            names.push_back(name);
        }
        return names;
    }

    vestrel::testing::TempFolder folder;
    registry::HiveLocations locations;
    registry::RegistryKey root;
    registry::RegistryKey key;
};

TEST_F(OutlookAttachmentTest, NamesMatchWithDigitsInsertedAtADotOrTheEnd) {
    const struct {
        std::u16string value;
        std::u16string wanted;
        bool matches;
    } cases[] = {
        {u"report.doc", u"report.doc", true},   {u"report.doc", u"report1.doc", true},
        {u"report.doc", u"report12.doc", true}, {u"report.doc", u"report.doc1", true},
        {u"report.doc", u"reportx.doc", false}, {u"report.doc", u"report1x.doc", false},
        {u"report.doc", u"report.1doc", false}, {u"notes", u"notes3", true},
        {u"notes", u"notes3.txt", false},       {u"report.doc", u"report.do", false},
        {u"report.doc", u"report.docx", false},
    };
    for (const auto& c : cases) {
        OutlookAttachment attachment(c.wanted, root);
        EXPECT_EQ(attachment.matchesName(c.value), c.matches)
            << std::string(c.value.begin(), c.value.end()) << " / "
            << std::string(c.wanted.begin(), c.wanted.end());
    }
}

TEST_F(OutlookAttachmentTest, TheFirstMatchingAnnouncementIsConsumedOnce) {
    announce(u"a.doc", u"00AA", u"a.doc");
    announce(u"a1.doc", u"00BB", u"Second a.doc");
    announce(u"Plan.PDF", u"00CC", u"Quarterly Plan.pdf", true);

    OutlookAttachment first(u"a1.doc", root);
    EXPECT_EQ(first.valueName(), u"a.doc");
    EXPECT_EQ(first.entryId(), u"00AA");
    OutlookAttachment second(u"a1.doc", root);
    EXPECT_EQ(second.valueName(), u"a1.doc");
    EXPECT_EQ(second.displayName(), u"Second a.doc");
    OutlookAttachment none(u"a1.doc", root);
    EXPECT_FALSE(none.found());
    EXPECT_EQ(none.attachmentUrl(), u"");

    // The add-in's layout, and names compared without case.
    OutlookAttachment plan(u"plan2.pdf", root);
    EXPECT_EQ(plan.entryId(), u"00CC");
    EXPECT_EQ(plan.displayName(), u"Quarterly Plan.pdf");
    // The URL names the attachment as the crawler does: by its display name.
    EXPECT_EQ(plan.attachmentUrl(), vestrel::makeAttachmentUrl(u"00CC", u"Quarterly Plan.pdf"));
    EXPECT_TRUE(valueNames().empty());
}

// Two copies of one name (every message's copy is message.eml): the
// announcement that says where its copy is goes to the window of that copy
// alone, whatever window of the name looks first.
TEST_F(OutlookAttachmentTest, AnAnnouncementNamingAnotherCopysPathIsLeftForThatCopy) {
    const std::u16string first = u"/tmp/orvane-attachment-Aa11Bb/message.eml";
    const std::u16string second = u"/tmp/orvane-attachment-Cc22Dd/message.eml";
    std::vector<std::uint8_t> data;
    for (const std::u16string_view text : {u"", u"", u"outlook:/01AA", first.c_str()}) {
        const auto bytes = utf16(text);
        data.insert(data.end(), bytes.begin(), bytes.end());
    }
    ASSERT_EQ(key.setValue(u"message.eml", registry::ValueType::binary, data), 0u);

    EXPECT_FALSE(OutlookAttachment(u"message.eml", root, second).found());
    EXPECT_EQ(valueNames(), std::vector<std::u16string>{u"message.eml"});
    const OutlookAttachment own(u"message.eml", root, first);
    EXPECT_EQ(own.itemUrl(), u"outlook:/01AA");
    EXPECT_EQ(own.copyPath(), first);
    EXPECT_TRUE(valueNames().empty());
}

TEST_F(OutlookAttachmentTest, OversizedAnnouncementsStayAndAMissingKeyFindsNothing) {
    announce(u"big.doc", std::u16string(1100, u'A'), u"big.doc");
    announce(u"other.doc", u"01", u"other.doc");
    EXPECT_FALSE(OutlookAttachment(u"big.doc", root).found());
    EXPECT_EQ(valueNames(), (std::vector<std::u16string>{u"big.doc", u"other.doc"}));

    ASSERT_EQ(root.deleteTree(u"Software"), 0u);
    EXPECT_FALSE(OutlookAttachment(u"other.doc", root).found());
}

} // namespace
} // namespace orvane::watcher
