#include "orvane/app/TextFitter.h"

#include "LegendTestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace orvane::app {
namespace {

constexpr int kChar = testing::FixedPitchMeasurer::kCharWidth;

// Counts what is measured and wrapped: the cost of fitting, whatever the
// real font's price per character.
class CountingMeasurer : public testing::FixedPitchMeasurer {
public:
    int textWidth(std::u16string_view text) const override {
        ++widthCalls;
        measuredUnits += text.size();
        return FixedPitchMeasurer::textWidth(text);
    }
    std::vector<TextLine> wrapLines(std::u16string_view text, int width) const override {
        wrappedUnits += text.size();
        return FixedPitchMeasurer::wrapLines(text, width);
    }

    mutable int widthCalls = 0;
    mutable std::size_t measuredUnits = 0;
    mutable std::size_t wrappedUnits = 0;
};

// Glyphs of different widths, as a proportional font has them.
class ProportionalMeasurer : public testing::FixedPitchMeasurer {
public:
    int textWidth(std::u16string_view text) const override {
        int width = 0;
        for (const char16_t c : text) {
            width += c == u'i' || c == u'.' ? 2 : c == u'm' || c == u'W' ? 9 : kChar;
        }
        return width;
    }
};

// One character at a time from two short of the whole, as the list has
// always cut: the result the halving must give.
std::u16string cutOneByOne(const TextMeasurer& measurer, std::u16string text, int width) {
    const int n = static_cast<int>(text.size());
    if (n == 0) {
        return text;
    }
    width -= 4;
    if (measurer.textWidth(text) <= width) {
        return text;
    }
    int length = std::max(n - 2, 0);
    while (length > 0 && measurer.textWidth(std::u16string_view(text).substr(0, length)) +
                                 measurer.textWidth(u"...") >
                             width) {
        --length;
    }
    return text.substr(0, length) + u"...";
}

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

TEST(TextFitterCutTest, HalvingCutsWhereOneByOneDoes) {
    const ProportionalMeasurer measurer;
    const TextFitter fitter(measurer, 14, 16);
    const std::u16string texts[] = {
        u"Minimum wage review, item iii",
        u"WWWWiiiimmmm....",
        u"mi",
        u"i",
        u"Wm",
        u"Re: Re: the quarterly figures, with the mmm and iii of it all",
    };
    for (const std::u16string& text : texts) {
        for (int width = 0; width < measurer.textWidth(text) + 12; ++width) {
            std::u16string fitted = text;
            fitter.fitWithEllipsis(fitted, width);
            EXPECT_EQ(fitted, cutOneByOne(measurer, text, width))
                << std::string(text.begin(), text.end()) << " in " << width;
        }
    }
}

TEST(TextFitterCutTest, AnyLengthIsFittedInAFewMeasurementsOfItsShownStart) {
    const std::u16string clef = u"\U0001D11E"; // two code units
    const struct {
        std::u16string text;
        int width;
        std::u16string fitted;
    } cases[] = {
        // 296 pixels for the text: 46 characters and the dots.
        {std::u16string(65536, u'a'), 300, std::u16string(46, u'a') + u"..."},
        {std::u16string(1 << 20, u'a'), 300, std::u16string(46, u'a') + u"..."},
        // Room for 47 code units would end in the middle of a pair: 23 pairs.
        {[&] {
             std::u16string pairs;
             for (int i = 0; i < 32768; ++i) {
                 pairs += clef;
             }
             return pairs;
         }(),
         304,
         [&] {
             std::u16string pairs;
             for (int i = 0; i < 23; ++i) {
                 pairs += clef;
             }
             return pairs + u"...";
         }()},
    };
    for (const auto& c : cases) {
        CountingMeasurer measurer;
        const TextFitter fitter(measurer, 14, 16);
        std::u16string text = c.text;
        fitter.fitWithEllipsis(text, c.width);
        EXPECT_EQ(text, c.fitted) << c.text.size();
        // A linear cut measures the text tens of thousands of times; halving
        // about twice the logarithm of its length.
        EXPECT_LE(measurer.widthCalls, 40) << c.text.size();
        EXPECT_LE(measurer.measuredUnits, 32 * kMostShownUnits) << c.text.size();
    }
}

TEST(TextFitterCutTest, ALongBodyIsWrappedNoFurtherThanARowShows) {
    const std::u16string body = [] {
        std::u16string words;
        while (words.size() < (1u << 20)) {
            words += u"word ";
        }
        return words;
    }();
    CountingMeasurer measurer;
    const TextFitter fitter(measurer, 14, 16);
    EXPECT_GT(fitter.measureTextHeight(body, Rect{0, 0, 20 * kChar, 0}), 255);
    EXPECT_LE(measurer.wrappedUnits, kMostShownUnits);

    std::u16string text = body;
    Rect rect{0, 0, 20 * kChar, 46};
    EXPECT_EQ(fitter.fitTextToLines(text, rect), 55);
    EXPECT_EQ(text, u"word word word word word word word word word word word...");
    EXPECT_LE(measurer.wrappedUnits, 2 * kMostShownUnits);
    EXPECT_LE(measurer.widthCalls, 40);
}

// A cut text ends in dots, after the last whole word of its last line; so
// does a text that fits but is the start of a longer one.
TEST_F(TextFitterTest, LinesAreCutAfterTheLastWholeWord) {
    // 20 characters a line; three lines of 46 pixels.
    const int width = 20 * kChar;
    const std::u16string run(70, u'c');
    const struct {
        std::u16string text;
        bool goesOn;
        std::u16string fitted;
        int fits;
    } cases[] = {
        {u"short", false, u"short", 5},
        {u"short", true, u"short...", 5},
        // The dots follow the last word, not the line breaks after it.
        {u"short line\r\n", true, u"short line...", 12},
        // The third line ends at a space before the dots' room: kept whole.
        {u"one two three four five six seven eight nine ten eleven twelve thirteen", false,
         u"one two three four five six seven eight nine ten eleven...", 55},
        // The cut falls inside a word: back to the last space.
        {u"aaaaaaaaaaaaaaaaaaaa aaaaaaaaaaaaaaaaaaaa aaaaaaaaaaaaa: more", false,
         u"aaaaaaaaaaaaaaaaaaaa aaaaaaaaaaaaaaaaaaaa aaaaaaaaaaaaa:...", 57},
        // The cut falls on a colon: nothing more is taken away.
        {u"aaaaaaaaaaaaaaaaaaaa aaaaaaaaaaaaaaaaaaaa aaaaaaaaaaaaaaa: more", false,
         u"aaaaaaaaaaaaaaaaaaaa aaaaaaaaaaaaaaaaaaaa aaaaaaaaaaaaaaa...", 57},
        // A last line without a space, as a script written without spaces
        // has it: cut where the dots begin, not back on an earlier line.
        {u"ab " + run, false, u"ab " + run.substr(0, 35) + u"...", 38},
        {u"ab " + run, true, u"ab " + run.substr(0, 35) + u"...", 38},
    };
    for (const auto& c : cases) {
        std::u16string text = c.text;
        Rect rect{0, 0, width, 46};
        EXPECT_EQ(fitter.fitTextToLines(text, rect, c.goesOn), c.fits)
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
