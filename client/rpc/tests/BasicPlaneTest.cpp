#include "BasicPlane.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(BasicPlaneTest, CharactersAboveFfffBecomeReplacementCharacters) {
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"raw UTF-8", "a\xF0\x9F\x98\x80z", "a\xEF\xBF\xBDz"},
        {"highest character", "\xF4\x8F\xBF\xBF", "\xEF\xBF\xBD"},
        {"hex reference", "a&#x1F600;z", "a&#xFFFD;z"},
        {"upper-case hex digits", "&#x1f600;&#x1F600;", "&#xFFFD;&#xFFFD;"},
        {"decimal reference", "&#128512;", "&#xFFFD;"},
        {"leading zeros", "&#x0000010000;&#0000000065536;", "&#xFFFD;&#xFFFD;"},
        {"leading zeros in the plane stay", "&#x00000000FFFF;", "&#x00000000FFFF;"},
        {"lowest above the plane", "&#65536;", "&#xFFFD;"},
        {"plane characters stay", "\xC3\xA9\xEF\xBF\xBF&#xE9;&#65535;",
         "\xC3\xA9\xEF\xBF\xBF&#xE9;&#65535;"},
        {"beyond Unicode stays for the parser", "&#x110000;", "&#x110000;"},
        {"reference without semicolon stays", "&#x1F600 ", "&#x1F600 "},
        {"reference in CDATA is text", "<![CDATA[&#x1F600;]]>&#x1F600;",
         "<![CDATA[&#x1F600;]]>&#xFFFD;"},
        {"raw character in CDATA", "<![CDATA[\xF0\x9F\x98\x80]]>", "<![CDATA[\xEF\xBF\xBD]]>"},
        {"overlong form stays for the parser", "\xF0\x80\x80\x80", "\xF0\x80\x80\x80"},
        {"cut-off sequence stays", "a\xF0\x9F\x98", "a\xF0\x9F\x98"},
        {"above U+10FFFF stays", "\xF4\x90\x80\x80", "\xF4\x90\x80\x80"},
        {"plain markup", "<value><string>x</string></value>", "<value><string>x</string></value>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(limitToBasicPlane(c.in), c.out) << c.name;
}

} // namespace
} // namespace orvane
