#include "orvane/server/FolderRecord.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

FolderRecord record(std::u16string name, std::u16string path, std::u16string id) {
    FolderRecord r;
    r.name = std::move(name);
    r.path = std::move(path);
    r.entryIdHex = std::move(id);
    return r;
}

bool sameRecord(const FolderRecord& a, const FolderRecord& b) {
    return a.name == b.name && a.path == b.path && a.entryIdHex == b.entryIdHex &&
           a.count == b.count && a.date == b.date && a.flag == b.flag && a.number == b.number;
}

TEST(FolderRecordTest, EncodesTheSevenFieldsInOrder) {
    EXPECT_EQ(encodeFolderRecord(record(u"Inbox", u"Mailbox/Inbox", u"00AB")),
              u"Inbox#Mailbox/Inbox#00AB#0#00000000T00:00:00#true#0");
    FolderRecord full = record(u"a#b", u"p\\q", u"01");
    full.count = -3;
    full.date = vestrel::DateTime(2002, 9, 5, 14, 3, 9);
    full.flag = false;
    full.number = 7;
    EXPECT_EQ(encodeFolderRecord(full), u"a\\#b#p\\\\q#01#-3#20020905T14:03:09#false#7");
    EXPECT_TRUE(sameRecord(decodeFolderRecord(encodeFolderRecord(full)), full));
}

TEST(FolderRecordTest, DecodesShortAndOddTexts) {
    struct Case {
        const char16_t* text;
        FolderRecord expected;
    };
    FolderRecord withCount = record(u"x", u"y", u"z");
    withCount.count = 5;
    FolderRecord lowerFalse = withCount;
    lowerFalse.flag = false;
    FolderRecord dated = withCount;
    dated.date = vestrel::DateTime(2020, 1, 2, 3, 4, 5);
    dated.number = 9;
    const std::vector<Case> cases = {
        {u"x#y#z", FolderRecord{}},      {u"", FolderRecord{}},
        {u"x#y#z#5", withCount},         {u"x#y#z#5##FALSE", withCount},
        {u"x#y#z#5##false", lowerFalse}, {u"x#y#z#5#20200102T03:04:05#true#9#extra", dated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        EXPECT_TRUE(sameRecord(decodeFolderRecord(c.text), c.expected));
    }
}

TEST(FolderRecordTest, ListsEscapeOnceMoreAndRoundTrip) {
    const std::vector<FolderRecord> two = {record(u"In#box", u"M/In", u"01"),
                                           record(u"Se;nt", u"M\\S", u"02")};
    const std::u16string text = encodeFolderRecords(two);
    // The "#" of the first name gets two escape levels; the ";" of the
    // second name is escaped by the list join only.
    EXPECT_NE(text.find(u"In\\\\#box"), std::u16string::npos);
    EXPECT_NE(text.find(u"Se\\;nt"), std::u16string::npos);
    const std::vector<FolderRecord> back = decodeFolderRecords(text);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_TRUE(sameRecord(back[0], two[0]));
    EXPECT_TRUE(sameRecord(back[1], two[1]));
    EXPECT_EQ(encodeFolderRecords({}), u"\\");
    EXPECT_TRUE(decodeFolderRecords(u"\\").empty());
}

} // namespace
} // namespace orvane
