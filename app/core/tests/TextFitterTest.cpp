#include "orvane/app/TextFitter.h"

#include "LegendTestSupport.h"

#include <gtest/gtest.h>

namespace orvane::app {
namespace {

constexpr int kChar = testing::FixedPitchMeasurer::kCharWidth;

class TextFitterTest : public ::testing::Test {
protected:
    testing::FixedPitchMeasurer measurer;
    TextFitter fitter{measurer, 14, 16};
};

TEST_F(TextFitterTest, EllipsisKeepsWhatFitsBeforeTheDots) {
    const struct {
        std::u16string text;
        int width;
        std::u16string fitted;
    } cases[] = {
        {u"abcdef", 6 * kChar + 4, u"abcdef"}, // fits exactly
        {u"abcdef", 6 * kChar + 3, u"ab..."},  // one pixel short: never the full text
        {u"abcdef", 4 * kChar + 4, u"a..."},
        {u"abcdef", 5 * kChar + 4, u"ab..."},
        {u"abcdef", 3 * kChar + 4, u"..."}, // room for the dots alone
        {u"abcdef", 0, u"..."},             // room for nothing
        {u"a", 0, u"..."},
        {u"", 0, u""},
    };
    for (const auto& c : cases) {
        std::u16string text = c.text;
        fitter.fitWithEllipsis(text, c.width);
        EXPECT_EQ(text, c.fitted) << c.width;
    }
}

TEST_F(TextFitterTest, LinesAreCutAfterTheLastWholeWord) {
    // 20 characters a line; three lines of 46 pixels.
    const int width = 20 * kChar;
    const struct {
        std::u16string text;
        std::u16string fitted;
        int fits;
    } cases[] = {
        {u"short", u"short", 5},
        // The third line ends at a space before the dots' room: kept whole.
        {u"one two three four five six seven eight nine ten eleven twelve thirteen",
         u"one two three four five six seven eight nine ten eleven...", 55},
        // The cut falls inside a word: back to the last space.
        {u"aaaaaaaaaaaaaaaaaaaa aaaaaaaaaaaaaaaaaaaa aaaaaaaaaaaaa: more",
         u"aaaaaaaaaaaaaaaaaaaa aaaaaaaaaaaaaaaaaaaa aaaaaaaaaaaaa:...", 57},
        // The cut falls on a colon: nothing more is taken away.
        {u"aaaaaaaaaaaaaaaaaaaa aaaaaaaaaaaaaaaaaaaa aaaaaaaaaaaaaaa: more",
         u"aaaaaaaaaaaaaaaaaaaa aaaaaaaaaaaaaaaaaaaa aaaaaaaaaaaaaaa...", 57},
    };
    for (const auto& c : cases) {
        std::u16string text = c.text;
        Rect rect{0, 0, width, 46};
        EXPECT_EQ(fitter.fitTextToLines(text, rect), c.fits)
            << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(text, c.fitted);
    }
}

TEST_F(TextFitterTest, LowRectGrowsToOneLineAndNarrowRectFitsNothing) {
    std::u16string text = u"a long text that does not fit";
    Rect low{0, 0, 20 * kChar, 3};
    fitter.fitTextToLines(text, low);
    EXPECT_EQ(low.height(), 14);
    EXPECT_EQ(text, u"a long text...");

    std::u16string narrow = u"abc";
    Rect tight{0, 0, 3 * kChar + 7, 46};
    EXPECT_EQ(fitter.fitTextToLines(narrow, tight), 1);
    EXPECT_EQ(narrow, u"abc");
}

TEST_F(TextFitterTest, TextHeightCountsWrappedLines) {
    EXPECT_EQ(fitter.measureTextHeight(u"", Rect{0, 0, 60, 0}), 0);
    EXPECT_EQ(fitter.measureTextHeight(u"one\r\ntwo\r\n", Rect{0, 0, 60, 0}), 42);
    EXPECT_EQ(fitter.measureTextHeight(u"aaaa bbbb cccc", Rect{0, 0, 60, 0}), 28);
}

} // namespace
} // namespace orvane::app
