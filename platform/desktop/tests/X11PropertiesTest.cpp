// Window properties as other X clients leave them: any bytes, any length,
// a format that does not fit.

#include <gtest/gtest.h>
#include <orvane/platform/desktop/X11Properties.h>

namespace orvane::platform::desktop {
namespace {

std::vector<std::uint8_t> bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

TEST(X11PropertiesTest, TitlesAreDecodedByTheirTypeAndCutAtNulAndLength) {
    struct Case {
        const char* what;
        TextType type;
        int format;
        std::vector<std::uint8_t> in;
        std::u16string out;
    };
    const Case cases[] = {
        {"UTF-8", TextType::utf8, 8, bytes("Bericht \xC3\xBC.odt"), u"Bericht \u00FC.odt"},
        {"malformed UTF-8", TextType::utf8, 8,
         bytes("a\xFF"
               "b"),
         u"a\uFFFDb"},
        {"Latin-1", TextType::latin1, 8, bytes("Caf\xE9"), u"Caf\u00E9"},
        {"compound text keeps its ASCII", TextType::other, 8, bytes("\x1B-Ab\xE9"), u"-Ab"},
        {"a NUL ends the title", TextType::utf8, 8, bytes(std::string_view("one\0two", 7)), u"one"},
        {"a 32-bit format is no text", TextType::utf8, 32, bytes("abcd"), u""},
        {"empty", TextType::utf8, 8, {}, u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decodeTitle(c.type, c.format, c.in), c.out) << c.what;
    }

    // A mebibyte of title keeps only its head; a character outside the BMP
    // that would be cut in half at the end is left out whole.
    std::string huge(1 << 20, 'x');
    EXPECT_EQ(decodeTitle(TextType::utf8, 8, bytes(huge)).size(), kMaxTitleUnits);
    std::string astral(kMaxTitleUnits - 1, 'y');
    astral += "\xF0\x9F\x98\x80tail";
    const auto title = decodeTitle(TextType::utf8, 8, bytes(astral));
    EXPECT_EQ(title, std::u16string(kMaxTitleUnits - 1, u'y'));
}

TEST(X11PropertiesTest, WindowClassAndCardinals) {
    struct Case {
        std::string_view in;
        std::u16string instance;
        std::u16string className;
    };
    const Case cases[] = {
        {std::string_view("soffice\0libreoffice-writer\0", 27), u"soffice", u"libreoffice-writer"},
        {std::string_view("gedit\0", 6), u"gedit", u"gedit"}, // no class: the instance
        {"unterminated", u"unterminated", u"unterminated"},
        {"", u"", u""},
    };
    for (const auto& c : cases) {
        const auto read = decodeWindowClass(8, bytes(c.in));
        EXPECT_EQ(read.instance, c.instance) << c.in;
        EXPECT_EQ(read.className, c.className) << c.in;
    }
    EXPECT_EQ(decodeWindowClass(32, bytes("a\0b")).className, u"");

    const std::vector<std::uint8_t> six = {1, 0, 0, 0, 2, 0};
    EXPECT_EQ(decodeCardinals(32, six), (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(decodeCardinals(8, six), (std::vector<std::uint32_t>{}));
    // Shorter than one value: nothing, and nothing copied.
    EXPECT_EQ(decodeCardinals(32, std::span(six).first(2)), (std::vector<std::uint32_t>{}));
}

} // namespace
} // namespace orvane::platform::desktop
