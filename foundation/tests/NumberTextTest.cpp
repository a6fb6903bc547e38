#include "vestrel/NumberText.h"

#include <cstring>
#include <gtest/gtest.h>
#include <limits>

namespace vestrel {
namespace {

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

TEST(NumberText, Int64ToDecimalWritesWhatFitsAndSaysWhetherAllDid) {
    const struct {
        std::int64_t value;
        std::size_t size;
        const char* text;
        bool complete;
    } cases[] = {
        {0, 32, "0", true},
        {7, 2, "7", true},
        {-1, 32, "-1", true},
        {1000000000000000000, 32, "1000000000000000000", true},
        {kMax, 32, "9223372036854775807", true},
        {kMin, 32, "-9223372036854775808", true},
        {kMin, 21, "-9223372036854775808", true},
        {kMin, 20, "-922337203685477580", false},
        {123456, 5, "1234", false},
        {123456, 1, "", false},
        {-5, 2, "-", false},
        {0, 1, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        SCOPED_TRACE(c.size);
        char buffer[40];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(int64ToDecimal(c.value, buffer, c.size), c.complete);
        EXPECT_STREQ(buffer, c.text);
        EXPECT_EQ(buffer[c.size], 'x') << "nothing written past the buffer";
    }
    char untouched = 'x';
    EXPECT_FALSE(int64ToDecimal(5, &untouched, 0));
    EXPECT_EQ(untouched, 'x');
}

TEST(NumberText, ParseInt64ReadsASignedPrefix) {
    const struct {
        const char* text;
        std::int64_t value;
    } cases[] = {
        {"-12a", -12},
        {"+", 0},
        {"-", 0},
        {" 5", 0},
        {"", 0},
        {"+42", 42},
        {"007", 7},
        {"9223372036854775807", kMax},
        {"-9223372036854775808", kMin},
        {"9223372036854775808", kMin},
        {"18446744073709551617", 1},
        {"--1", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseInt64(c.text), c.value);
    }
}

TEST(NumberText, WideFormsRoundTrip) {
    for (const std::int64_t value : {std::int64_t{0}, std::int64_t{-42}, kMin, kMax}) {
        SCOPED_TRACE(value);
        std::u16string text = u"old";
        int64ToText(text, value);
        EXPECT_EQ(text, wideFromInt64(value));
        EXPECT_EQ(textToInt64(text), value);
    }
    EXPECT_EQ(wideFromInt64(-42), u"-42");
    EXPECT_EQ(textToInt64(u"\u0661\u0662"), 0) << "only ASCII digits count";
}

} // namespace
} // namespace vestrel
