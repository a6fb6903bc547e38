#include "BasicPlane.h"

#include "orvane/model/WireText.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

// The carried form of U+1F600 and of U+FDD0 (see WireText.h).
const std::string kGrinning = "\xEF\xB7\x90\xEE\x80\xBD\xEE\x88\x80";
const std::string kMarkerTwice = "\xEF\xB7\x90\xEF\xB7\x90";

TEST(BasicPlaneTest, CharactersAboveFfffAreCarriedPastTheParser) {
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"raw UTF-8", "a\xF0\x9F\x98\x80z", "a" + kGrinning + "z"},
        {"highest character", "\xF4\x8F\xBF\xBF", "\xEF\xB7\x90\xEE\x8F\xBF\xEE\x8F\xBF"},
        {"lowest above the plane", "&#65536;", "\xEF\xB7\x90\xEE\x80\x80\xEE\x80\x80"},
        {"hex reference", "a&#x1F600;z", "a" + kGrinning + "z"},
        {"upper- and lower-case hex digits", "&#x1f600;&#x1F600;", kGrinning + kGrinning},
        {"decimal reference", "&#128512;", kGrinning},
        {"leading zeros", "&#x000001F600;&#0000000128512;", kGrinning + kGrinning},
        {"leading zeros in the plane stay", "&#x00000000FFFF;", "&#x00000000FFFF;"},
        {"the marker itself, raw and as references", "\xEF\xB7\x90&#xFDD0;&#64976;",
         kMarkerTwice + kMarkerTwice + kMarkerTwice},
        {"plane characters stay", "\xC3\xA9\xEF\xBF\xBF\xEE\x80\x80&#xE9;&#65535;",
         "\xC3\xA9\xEF\xBF\xBF\xEE\x80\x80&#xE9;&#65535;"},
        {"beyond Unicode stays for the parser", "&#x110000;", "&#x110000;"},
        {"reference without semicolon stays", "&#x1F600 ", "&#x1F600 "},
        {"reference in CDATA is text", "<![CDATA[&#x1F600;]]>&#x1F600;",
         "<![CDATA[&#x1F600;]]>" + kGrinning},
        {"raw character in CDATA", "<![CDATA[\xF0\x9F\x98\x80]]>", "<![CDATA[" + kGrinning + "]]>"},
        {"overlong form stays for the parser", "\xF0\x80\x80\x80", "\xF0\x80\x80\x80"},
        {"cut-off sequence stays", "a\xF0\x9F\x98", "a\xF0\x9F\x98"},
        {"above U+10FFFF stays", "\xF4\x90\x80\x80", "\xF4\x90\x80\x80"},
        {"plain markup", "<value><string>x</string></value>", "<value><string>x</string></value>"},
        {"Latin, Greek and CJK text stays", "caf\xC3\xA9 \xCE\xB1 \xE4\xB8\xAD",
         "caf\xC3\xA9 \xCE\xB1 \xE4\xB8\xAD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(carryAboveBasicPlane(c.in), c.out) << c.name;
        // Only a text that may need carrying is carried; the rest is parsed as it came.
        if (c.in != c.out) {
            EXPECT_TRUE(mayNeedCarrying(c.in)) << c.name;
        }
        // What the parser hands on comes back as the answer's own text.
        if (c.in.find_first_of("&<") == std::string::npos) {
            EXPECT_EQ(restoreCarriedUtf8(carryAboveBasicPlane(c.in)), c.in) << c.name;
        }
    }
}

TEST(BasicPlaneTest, TheFirstMalformedByteIsFound) {
    const std::pair<std::string, std::optional<std::size_t>> cases[] = {
        {"plain \xC3\xA9 \xF0\x9F\x98\x80", std::nullopt},
        {"ab\xFF", 2},
        {"a\xC3", 1},
        {"a\xC0\x80", 1},
        {"\xED\xA0\xBD\xED\xB8\x80", 0},
    };
    for (const auto& [text, at] : cases)
        EXPECT_EQ(firstMalformedUtf8(text), at) << text;
}

} // namespace
} // namespace orvane
