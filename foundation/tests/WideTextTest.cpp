#include "vestrel/WideText.h"

#include "TextTestSupport.h"

#include <climits>
#include <gtest/gtest.h>

namespace vestrel {
namespace {

using List = std::vector<std::u16string>;

TEST(WideText, MidClipsToTheText) {
    const std::u16string text = u"abcde";
    const struct {
        int start;
        int count;
        const char16_t* result;
    } cases[] = {
        {-2, 4, u"ab"},
        {4, 9, u"e"},
        {7, 1, u""},
        {1, 0, u""},
        {1, -3, u""},
        {0, 5, u"abcde"},
        {-9, 3, u""},
        {2, INT_MAX, u"cde"},
        {INT_MIN, INT_MAX, u""},
        {INT_MAX, INT_MAX, u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.start << "," << c.count);
        EXPECT_EQ(mid(text, c.start, c.count), c.result);
    }
}

TEST(WideText, SubstringFormsFollowMid) {
    const std::u16string text = u"abcde";
    EXPECT_EQ(substring(text, 1, 3), u"bc");
    EXPECT_EQ(substring(text, 3, 1), u"");
    EXPECT_EQ(substring(text, INT_MIN, INT_MAX), u"abcde");
    EXPECT_EQ(left(text, 2), u"ab");
    EXPECT_EQ(left(text, 9), u"abcde");
    EXPECT_EQ(fromPosition(text, 3), u"de");
    EXPECT_EQ(fromPosition(text, -1), u"abcd") << "the count shrinks with a negative start";
    EXPECT_EQ(right(text, 2), u"de");
    EXPECT_EQ(right(text, 9), u"abcde");
    EXPECT_EQ(right(text, -1), u"");
}

TEST(WideText, ToLowerUsesTheSimpleMapping) {
    const struct {
        const char* what;
        std::u16string text;
        std::u16string lower;
    } cases[] = {
        {"Latin", u"\u00C0B", u"\u00E0b"},
        {"DZ with caron", u"\u01C4", u"\u01C6"},
        {"dotted capital I", u"\u0130", u"i"},
        {"Ohm sign", u"\u2126", u"\u03C9"},
        {"no mapping", u"\u00DF1-z", u"\u00DF1-z"},
        {"Deseret capital as a pair", u"\U00010425", u"\U0001044D"},
        {"lone surrogate stays", std::u16string{0xD801}, std::u16string{0xD801}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(testing::hexUnits(toLowerCopy(c.text)), testing::hexUnits(c.lower));
        std::u16string inPlace = c.text;
        toLowerInPlace(inPlace);
        EXPECT_EQ(inPlace, c.lower);
    }
}

TEST(WideText, EscapedListsRoundTrip) {
    const struct {
        const char* what;
        List list;
        std::u16string text;
    } cases[] = {
        {"separator inside an element", {u"a,b", u"c"}, u"a\\,b,c"},
        {"backslash inside an element", {u"a\\b"}, u"a\\\\b"},
        {"empty list", {}, u"\\"},
        {"one empty element", {u""}, u""},
        {"two empty elements", {u"", u""}, u","},
        {"trailing empty element", {u"a", u""}, u"a,"},
        {"element that is one backslash", {u"\\"}, u"\\\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(joinEscaped(c.list, u','), c.text);
        EXPECT_EQ(splitEscaped(c.text, u','), c.list);
    }
}

TEST(WideText, SplitEscapedKeepsACharacterAfterABackslash) {
    EXPECT_EQ(splitEscaped(u"a\\xb", u','), List{u"axb"});
    EXPECT_EQ(splitEscaped(u"a,b\\", u','), (List{u"a", u"b\\"})) << "a lone final backslash stays";
    EXPECT_EQ(splitEscaped(u"a#b;c", u';'), (List{u"a#b", u"c"}));
}

TEST(WideText, ZeroTerminatedCopies) {
    const auto copy = newWideCString(u"ab\u00E9");
    EXPECT_EQ(wideStrLen(copy.get()), 3u);
    EXPECT_EQ(std::u16string(copy.get()), u"ab\u00E9");
    EXPECT_EQ(wideStrLen(newWideCString(u"").get()), 0u);
    EXPECT_EQ(wideStrLen(nullptr), 0u);
}

} // namespace
} // namespace vestrel
