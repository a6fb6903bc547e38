#include "vestrel/TextEncoding.h"

#include "TextTestSupport.h"

#include <gtest/gtest.h>
#include <optional>
#include <random>

namespace vestrel {
namespace {

using testing::hexBytes;
using testing::hexUnits;

struct NarrowCase {
    const char* what;
    std::u16string wide;
    TextEncoding encoding;
    std::string narrow;
};

TEST(TextEncoding, ToNarrowWritesEachEncodingAndItsSubstitute) {
    const NarrowCase cases[] = {
        {"e-acute in ASCII", u"\u00E9", kEncodingAscii, "?"},
        {"e-acute in Windows-1252", u"\u00E9", kEncodingWindows1252, "\xE9"},
        {"e-acute in Mac Roman", u"\u00E9", kEncodingMacRoman, "\x8E"},
        {"CJK in Windows-1252", u"\u4E00", kEncodingWindows1252, "\xBF"},
        {"CJK in Mac Roman", u"\u4E00", kEncodingMacRoman, "\xC0"},
        {"euro in Windows-1252", u"\u20AC", kEncodingWindows1252, "\x80"},
        {"euro in Mac Roman", u"\u20AC", kEncodingMacRoman, "\xDB"},
        {"7-bit text is kept", u"Az09~", kEncodingWindows1252, "Az09~"},
        {"unknown encoding", u"abc", 4, ""},
        {"negative encoding", u"abc", -1, ""},
        {"e-acute in UTF-8", u"\u00E9", kEncodingUtf8, "\xC3\xA9"},
        {"euro in UTF-8", u"\u20AC", kEncodingUtf8, "\xE2\x82\xAC"},
        {"pair for U+1F600 in UTF-8", u"\U0001F600", kEncodingUtf8, "\xF0\x9F\x98\x80"},
        {"lone high surrogate", std::u16string{0xD83D, u'A'}, kEncodingUtf8,
         "\xEF\xBF\xBD"
         "A"},
        {"lone low surrogate", std::u16string{0xDE00}, kEncodingUtf8, "\xEF\xBF\xBD"},
        {"reversed pair", std::u16string{0xDE00, 0xD83D}, kEncodingUtf8,
         "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"NUL is kept", std::u16string(1, u'\0'), kEncodingUtf8, std::string(1, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(hexBytes(toNarrow(c.wide, c.encoding)), hexBytes(c.narrow));
    }
}

TEST(TextEncoding, FromNarrowDecodesEachEncoding) {
    const NarrowCase cases[] = {
        {"ASCII", u"Hello", kEncodingAscii, "Hello"},
        {"high byte in ASCII is widened as signed", u"\uFFE9\uFF80", kEncodingAscii, "\xE9\x80"},
        {"Windows-1252", u"\u00E9\u20AC\u0178", kEncodingWindows1252, "\xE9\x80\x9F"},
        {"undefined Windows-1252 bytes", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD",
         kEncodingWindows1252, "\x81\x8D\x8F\x90\x9D\x7F"},
        {"Mac Roman", u"\u00E9\u20AC\uF8FF\uFFFD", kEncodingMacRoman, "\x8E\xDB\xF0\x7F"},
        {"unknown encoding", u"", 9, "abc"},
        {"UTF-8 e-acute", u"\u00E9", kEncodingUtf8, "\xC3\xA9"},
        {"UTF-8 lead byte cut by the end", u"\uFFFD", kEncodingUtf8, "\xC3"},
        {"UTF-8 lead byte before ASCII keeps the ASCII", u"\uFFFDA", kEncodingUtf8, "\xC3\x41"},
        {"UTF-8 stray continuation bytes", u"\uFFFDA", kEncodingUtf8, "\x80\x80\x41"},
        {"UTF-8 4-byte form becomes a pair", u"\U0001F600", kEncodingUtf8, "\xF0\x9F\x98\x80"},
        {"UTF-8 4-byte form just above U+FFFF", u"\U0001002F", kEncodingUtf8, "\xF0\x90\x80\xAF"},
        {"UTF-8 largest scalar", u"\U0010FFFF", kEncodingUtf8, "\xF4\x8F\xBF\xBF"},
        {"UTF-8 above U+10FFFF", u"\uFFFD", kEncodingUtf8, "\xF4\x90\x80\x80"},
        {"UTF-8 overlong slash", u"\uFFFDA", kEncodingUtf8,
         "\xC0\xAF"
         "A"},
        {"UTF-8 overlong 3-byte", u"\uFFFD", kEncodingUtf8, "\xE0\x80\xAF"},
        {"UTF-8 overlong 4-byte", u"\uFFFD", kEncodingUtf8, "\xF0\x80\x80\xAF"},
        {"UTF-8 5-byte form", u"\uFFFDA", kEncodingUtf8,
         "\xF8\x88\x80\x80\x80"
         "A"},
        {"UTF-8 6-byte form", u"\uFFFD", kEncodingUtf8, "\xFC\x84\x80\x80\x80\x80"},
        {"UTF-8 FE and FF", u"\uFFFDA", kEncodingUtf8,
         "\xFE\xFF"
         "A"},
        {"UTF-8 sequence broken by a lead byte", u"\uFFFDB", kEncodingUtf8,
         "\xE2\x82\xC3\xA9"
         "B"},
        {"UTF-8 surrogates in 3-byte form are kept", u"\U0001F600", kEncodingUtf8,
         "\xED\xA0\xBD\xED\xB8\x80"},
        {"UTF-8 Java's two-byte zero is overlong", u"\uFFFDA", kEncodingUtf8,
         "\xC0\x80"
         "A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(hexUnits(fromNarrow(c.narrow, c.encoding)), hexUnits(c.wide));
    }
}

TEST(TextEncoding, StrictUtf8RefusesWhatTheLenientReadingReplaces) {
    struct Case {
        const char* what;
        std::string narrow;
        std::optional<std::u16string> wide;
    };
    const Case cases[] = {
        {"empty", "", u""},
        {"ASCII and e-acute", "a\xC3\xA9", u"a\u00E9"},
        {"a real replacement character", "\xEF\xBF\xBD", u"\uFFFD"},
        {"4-byte form becomes a pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"zero byte", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"cut short", "\xC3", std::nullopt},
        {"stray continuation", "\x80", std::nullopt},
        {"overlong", "\xC0\xAF", std::nullopt},
        {"Java's two-byte zero", "\xC0\x80", std::nullopt},
        {"surrogates in 3-byte form", "\xED\xA0\xBD\xED\xB8\x80", std::nullopt},
        {"above U+10FFFF", "\xF4\x90\x80\x80", std::nullopt},
        {"5-byte form", "\xF8\x88\x80\x80\x80", std::nullopt},
        {"bad byte after good text", "abc\xFF", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto wide = fromUtf8Strict(c.narrow);
        ASSERT_EQ(wide.has_value(), c.wide.has_value());
        if (wide) {
            EXPECT_EQ(hexUnits(*wide), hexUnits(*c.wide));
            EXPECT_EQ(toUtf8Strict(*wide), c.narrow);
        }
    }
    for (const std::u16string lone : {u"\xD800", u"a\xDC00",
                                      u"\xD83D"
                                      u"a",
                                      u"\xDE00\xD83D"}) {
        SCOPED_TRACE(hexUnits(lone));
        EXPECT_EQ(toUtf8Strict(lone), std::nullopt);
    }
}

TEST(TextEncoding, Utf8RoundTripsEveryScalarValue) {
    std::u16string all;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) {
            continue;
        }
        if (c < 0x10000) {
            all.push_back(static_cast<char16_t>(c));
            continue;
        }
        all.push_back(static_cast<char16_t>(0xD800 | ((c - 0x10000) >> 10)));
        all.push_back(static_cast<char16_t>(0xDC00 | ((c - 0x10000) & 0x3FF)));
    }
    EXPECT_TRUE(fromNarrow(toNarrow(all, kEncodingUtf8), kEncodingUtf8) == all);
}

// Well-formed UTF-8 as RFC 3629 defines it, checked independently of the
// decoder: shortest forms only, no surrogates, nothing above U+10FFFF.
bool isStrictUtf8(const std::string& text) {
    std::size_t i = 0;
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const auto tailOk = [&](std::size_t from, std::size_t count) {
        if (from + count > text.size()) {
            return false;
        }
        for (std::size_t k = from; k < from + count; ++k) {
            if ((at(k) & 0xC0) != 0x80) {
                return false;
            }
        }
        return true;
    };
    while (i < text.size()) {
        const unsigned char b = at(i);
        std::size_t tail = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (b < 0x80) {
            ++i;
            continue;
        }
        if (b >= 0xC2 && b <= 0xDF) {
            tail = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            tail = 2;
            low = b == 0xE0 ? 0xA0 : 0x80;
            high = b == 0xED ? 0x9F : 0xBF;
        } else if (b >= 0xF0 && b <= 0xF4) {
            tail = 3;
            low = b == 0xF0 ? 0x90 : 0x80;
            high = b == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (!tailOk(i + 1, tail) || at(i + 1) < low || at(i + 1) > high) {
            return false;
        }
        i += 1 + tail;
    }
    return true;
}

TEST(TextEncoding, ArbitraryBytesDecodeToTextThatEncodesAsStrictUtf8) {
    // Bytes drawn mostly from the lead and continuation ranges, where the
    // malformed cases live.
    std::mt19937 random(20021);
    std::uniform_int_distribution<int> length(0, 10);
    std::uniform_int_distribution<int> byte(0x70, 0x10F);
    for (int round = 0; round < 200000; ++round) {
        std::string bytes;
        for (int n = length(random); n > 0; --n) {
            bytes.push_back(static_cast<char>(byte(random) & 0xFF));
        }
        const std::u16string decoded = fromNarrow(bytes, kEncodingUtf8);
        const std::string encoded = toNarrow(decoded, kEncodingUtf8);
        ASSERT_TRUE(isStrictUtf8(encoded)) << hexBytes(bytes) << "-> " << hexBytes(encoded);
        if (isStrictUtf8(bytes)) {
            ASSERT_EQ(hexBytes(encoded), hexBytes(bytes)) << "well-formed input round-trips";
        }
        const std::u16string again = fromNarrow(encoded, kEncodingUtf8);
        ASSERT_EQ(toNarrow(again, kEncodingUtf8), encoded) << hexBytes(bytes);
    }
}

TEST(TextEncoding, DecodeUtf8CharMovesPastOneSequence) {
    const std::string text = "a\xC3\xA9\xF0\x9F\x98\x80\x80\x80z";
    std::size_t position = 0;
    const char32_t expected[] = {U'a', 0xE9, 0x1F600, 0xFFFD, U'z'};
    const std::size_t positions[] = {1, 3, 7, 9, 10};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(decodeUtf8Char(text, position), expected[i]);
        EXPECT_EQ(position, positions[i]);
    }
    EXPECT_EQ(decodeUtf8Char(text, position), kReplacementCharacter);
    EXPECT_EQ(position, text.size());
}

TEST(TextEncoding, CompleteUtf8LengthLeavesOutOnlyASequenceCutShort) {
    struct Case {
        std::string text;
        std::size_t length;
    };
    const Case cases[] = {
        {"", 0},
        {"abc", 3},
        {"a\xC3\xA9", 3},         // whole two-byte character
        {"a\xC3", 1},             // its lead alone
        {"a\xE2\x82", 1},         // two of three bytes
        {"a\xE2\x82\xAC", 4},     // the euro sign whole
        {"a\xF0\x9F\x98", 1},     // three of four bytes
        {"a\xF0\x9F\x98\x80", 5}, // whole four-byte character
        {"a\x80\x80\x80\x80", 5}, // stray continuations are not a cut sequence
        {std::string(200, 'x') + "\xC3", 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size());
        EXPECT_EQ(completeUtf8Length(c.text), c.length);
    }
}

TEST(TextEncoding, AppendUtf8WritesOnlyScalarValues) {
    const struct {
        char32_t codePoint;
        std::string bytes;
    } cases[] = {
        {0x41, "A"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0xD800, "\xEF\xBF\xBD"},
        {0x110000, "\xEF\xBF\xBD"},
        {0x7FFFFFFF, "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.codePoint));
        std::string out = "x";
        appendUtf8(c.codePoint, out);
        EXPECT_EQ(hexBytes(out), hexBytes("x" + c.bytes));
    }
}

TEST(TextEncoding, CodePageCharactersMapBothWays) {
    EXPECT_EQ(unicodeToCp1252(0xFFFD), 0x81) << "first undefined position of the table";
    EXPECT_EQ(unicodeToMacRoman(0xFFFD), kMacRomanSubstitute);
    EXPECT_EQ(unicodeToCp1252(0x7F), 0x7F);
    EXPECT_EQ(unicodeToCp1252(0x1F600), kCp1252Substitute);
    for (unsigned byte = 0x80; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        const auto b = static_cast<unsigned char>(byte);
        if (cp1252ToUnicode(b) != kReplacementCharacter) {
            EXPECT_EQ(unicodeToCp1252(cp1252ToUnicode(b)), b);
        }
        EXPECT_EQ(unicodeToMacRoman(macRomanToUnicode(b)), b);
    }
}

TEST(TextEncoding, CStringFormsStopAtTheTerminator) {
    EXPECT_EQ(wideFromNarrow("ab\0cd"), u"ab");
    EXPECT_EQ(wideFromNarrow(nullptr), u"");
    std::u16string out = u"old";
    assignCString(out, "\xC3\xA9", kEncodingUtf8);
    EXPECT_EQ(out, u"\u00E9");

    const auto narrow = newNarrowCString(u"\u00E9t\u00E9", kEncodingUtf8);
    EXPECT_STREQ(narrow.get(), "\xC3\xA9t\xC3\xA9");

    const char16_t units[] = {u'x', 0, u'y'};
    fromUtf16(out, units, 3);
    EXPECT_EQ(out, std::u16string(units, 3));
}

} // namespace
} // namespace vestrel
