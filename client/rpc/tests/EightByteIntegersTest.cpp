#include "EightByteIntegers.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace orvane {
namespace {

TEST(EightByteIntegersTest, OnlyPlainInRangeIntegersPass) {
    struct Case {
        const char* name;
        std::string xml;
        std::optional<std::string> malformed;
    };
    const Case cases[] = {
        {"plain", "<value><i8>5000000000</i8></value>", std::nullopt},
        {"signs and limits",
         "<i8>-9223372036854775808</i8><i8>+9223372036854775807</i8><ex:i8>0</ex:i8>",
         std::nullopt},
        {"empty element is the parser's", "<value><i8/></value>", std::nullopt},
        {"other types untouched", "<i4>5 0</i4><string>5x</string><i80>x</i80>", std::nullopt},
        {"i8 markup in a string's CDATA", "<string><![CDATA[<i8>5x</i8>]]></string>", std::nullopt},
        {"inner space", "<i8>5 00000000</i8>", "5 00000000"},
        {"trailing junk", "<ex:i8>5x</ex:i8>", "5x"},
        {"trailing space", "<i8 >5 </i8 >", "5 "},
        {"leading space", "<i8> 5</i8>", " 5"},
        {"empty content", "<i8></i8>", ""},
        {"beyond the range", "<i8>9223372036854775808</i8>", "9223372036854775808"},
        {"two signs", "<i8>+-5</i8>", "+-5"},
        {"character reference", "<i8>&#53;</i8>", "&#53;"},
        {"CDATA inside", "<i8><![CDATA[5x]]></i8>", ""},
        {"second of two", "<i8>1</i8><i8>2e3</i8>", "2e3"},
        {"never closed", "<i8>5", "5"},
    };
    for (const Case& c : cases) {
        const auto found = firstMalformedEightByteInteger(c.xml);
        ASSERT_EQ(found.has_value(), c.malformed.has_value()) << c.name;
        if (found) {
            EXPECT_EQ(std::string(*found), *c.malformed) << c.name;
        }
    }
}

} // namespace
} // namespace orvane
