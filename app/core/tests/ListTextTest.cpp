#include "orvane/app/ListText.h"

#include "orvane/app/ItemDateFormatter.h"

#include <gtest/gtest.h>

namespace orvane::app {
namespace {

TEST(ListTextTest, FileSizesRoundKilobytesUpAndMegabytesDown) {
    const struct {
        std::uint32_t size;
        std::u16string text;
    } cases[] = {
        {0, u"0 KB"},       {1, u"1 KB"},          {1024, u"1 KB"},
        {1025, u"2 KB"},    {1048576, u"1024 KB"}, {1048577, u"1 MB"},
        {3145728, u"3 MB"}, {3145727, u"2 MB"},    {4294967295u, u"4095 MB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatFileSize(c.size), c.text) << c.size;
    }
}

TEST(ListTextTest, PreviewTextIsCleaned) {
    const struct {
        std::u16string in;
        std::u16string out;
    } cases[] = {
        // A letter, three CR LF pairs, a letter and a tab.
        {u"a\r\n\r\n\r\nb\t", u"a\r\n\r\nb\r\n"},
        {u"", u""},
        {u" \t\r\n", u""},
        {u"  x\ty", u"x    y\r\n"},
        {u"one\ntwo", u"one\r\ntwo\r\n"},
        {u"a\n\n\n\nb", u"a\r\n\r\nb\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cleanPreviewText(c.in), c.out);
    }
}

TEST(ListTextTest, OnlyAsciiLettersChangeCaseAndCompareByCodeUnit) {
    EXPECT_EQ(lowerAscii(u"ABC xyz \u00C4\u0130"), u"abc xyz \u00C4\u0130");
    EXPECT_LT(compareText(u"a", u"b"), 0);
    EXPECT_GT(compareText(u"\u00e4", u"z"), 0);
    EXPECT_EQ(compareText(u"same", u"same"), 0);
}

TEST(ListTextTest, ReplyMarksAreRemovedEverywhere) {
    EXPECT_EQ(removeReplyMarks(u"re: fw: re: budget"), u"budget");
    EXPECT_EQ(removeReplyMarks(u"budget re: plan"), u"budget plan");
    EXPECT_EQ(removeReplyMarks(u"re:budget"), u"re:budget");
}

TEST(ListTextTest, NormalizeTextFoldsLineBreaks) {
    EXPECT_EQ(normalizeText(u"a\r\n\r\nb\tc"), u"a\r\nb c");
    EXPECT_EQ(normalizeText(u"\nx"), u"\r\nx");
    EXPECT_EQ(normalizeText(u"x\n\t\r\ny"), u"x\r\n y");
}

class FixedFormat : public DateTextFormat {
public:
    FixedFormat(std::u16string_view date, std::u16string_view time) : date_(date), time_(time) {}
    std::u16string shortDate(const vestrel::DateTime&) const override { return date_; }
    std::u16string shortTime(const vestrel::DateTime&) const override { return time_; }

private:
    std::u16string date_;
    std::u16string time_;
};

vestrel::DateTime march1st() {
    return vestrel::DateTime(2024, 3, 1, 0, 0, 5);
}

TEST(ItemDateFormatterTest, TodayAndYesterdayByCalendarDate) {
    // Shortly after midnight on the first of March of a leap year.
    ItemDateFormatter formatter(march1st, std::make_shared<FixedFormat>(u"D", u"T"));
    const struct {
        vestrel::DateTime date;
        std::u16string text;
    } cases[] = {
        {{2024, 3, 1, 0, 0, 0}, u"Today"},
        {{2024, 3, 1, 23, 59, 59}, u"Today"},
        {{2024, 2, 29, 23, 59, 59}, u"Yesterday"},
        {{2024, 2, 28, 12, 0, 0}, u"D T"},
        {{2023, 3, 1, 0, 0, 0}, u"D T"},
        {{2024, 0, 1, 0, 0, 0}, u""},
        {{2024, 3, 0, 0, 0, 0}, u""},
        {{}, u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatter.format(c.date), c.text) << c.date.format();
    }
}

TEST(ItemDateFormatterTest, AnEmptyDateOrTimeStandsAloneWithoutTheSpace) {
    ItemDateFormatter dateOnly(march1st, std::make_shared<FixedFormat>(u"D", u""));
    ItemDateFormatter timeOnly(march1st, std::make_shared<FixedFormat>(u"", u"T"));
    EXPECT_EQ(dateOnly.format({2020, 1, 1, 1, 1, 1}), u"D");
    EXPECT_EQ(timeOnly.format({2020, 1, 1, 1, 1, 1}), u"T");
}

TEST(ItemDateFormatterTest, YesterdayCrossesTheYear) {
    ItemDateFormatter formatter([] { return vestrel::DateTime(2025, 1, 1, 9, 0, 0); },
                                std::make_shared<FixedFormat>(u"D", u"T"));
    EXPECT_EQ(formatter.format({2024, 12, 31, 23, 59, 59}), u"Yesterday");
}

} // namespace
} // namespace orvane::app
