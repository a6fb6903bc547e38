#include "vestrel/DateTime.h"

#include "vestrel/testing/ScopedVariable.h"

#include <ctime>
#include <gtest/gtest.h>
#include <ostream>

namespace vestrel {

void PrintTo(const DateTime& d, std::ostream* os) {
    *os << d.format();
}

namespace {

TEST(DateTime, FormatWritesSeventeenCharactersAndANul) {
    const struct {
        DateTime value;
        const char* text;
    } cases[] = {
        {DateTime(2002, 9, 5, 14, 3, 9), "20020905T14:03:09"},
        {DateTime(), "00000000T00:00:00"},
        {DateTime(12345, 123, 5, 7, 8, 9), "23452305T07:08:09"},
        {DateTime(-2002, -9, 5, 14, 3, 9), "20020905T14:03:09"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        char buffer[20];
        std::fill(std::begin(buffer), std::end(buffer), 'x');
        c.value.format(std::span<char, 18>(buffer, 18));
        EXPECT_STREQ(buffer, c.text);
        EXPECT_EQ(buffer[17], '\0');
        EXPECT_EQ(buffer[18], 'x');
        EXPECT_EQ(c.value.format(), c.text);
    }
}

TEST(DateTime, ParseIsLenientAndStopsAtTheFirstUnexpectedCharacter) {
    const DateTime full(2002, 9, 5, 14, 3, 9);
    const struct {
        const char* text;
        DateTime value;
    } cases[] = {
        {"20020905T14:03:09", full},
        {"2002-09-05T14:03:09", full},
        {"2002-09-05T140309", full},
        {"2002-09-05T14-03-09", DateTime(2002, 9, 5, 14, 0, 0)},
        {"20020905 14:03:09", DateTime(2002, 9, 5, 0, 0, 0)},
        {"20020905", DateTime(2002, 9, 5, 0, 0, 0)},
        {"20020905T14:03:09.123+01:00", full},
        {"date: 20020905T14:03:09", full},
        {"", DateTime()},
        {"no digits here", DateTime()},
        {"20", DateTime(20, 0, 0, 0, 0, 0)},
        {"2002-0", DateTime(2002, 0, 0, 0, 0, 0)},
        {"20020905T1", DateTime(2002, 9, 5, 1, 0, 0)},
        {"2002-09-05T", DateTime(2002, 9, 5, 0, 0, 0)},
        {"200209", DateTime(2002, 9, 0, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        DateTime parsed(1, 1, 1, 1, 1, 1);
        parsed.parse(c.text);
        EXPECT_EQ(parsed, c.value);
    }
}

TEST(DateTime, ParseNeverReadsPastTheEndOfTheText) {
    // Each prefix is a view into the longer text, so any look past its end
    // would pick up the following digits.
    const std::string text = "20020905T14:03:09";
    for (std::size_t length = 0; length <= text.size(); ++length) {
        SCOPED_TRACE(length);
        DateTime fromView;
        fromView.parse(std::string_view(text.data(), length));
        DateTime fromCopy;
        fromCopy.parse(text.substr(0, length));
        EXPECT_EQ(fromView, fromCopy);
    }
    DateTime cut;
    cut.parse(std::string_view(text.data(), 10));
    EXPECT_EQ(cut, DateTime(2002, 9, 5, 1, 0, 0)) << "a cut field keeps the digits read so far";
}

TEST(DateTime, OrderGoesFieldByField) {
    const struct {
        DateTime a;
        DateTime b;
        bool less;
    } cases[] = {
        {DateTime(2002, 9, 5, 23, 59, 59), DateTime(2002, 9, 6, 0, 0, 0), true},
        {DateTime(2002, 9, 6, 0, 0, 0), DateTime(2002, 9, 5, 23, 59, 59), false},
        {DateTime(2002, 9, 5, 1, 2, 3), DateTime(2002, 9, 5, 1, 2, 3), false},
        {DateTime(2001, 12, 31, 23, 59, 59), DateTime(2002, 1, 1, 0, 0, 0), true},
        {DateTime(2002, 1, 1, 0, 0, 0), DateTime(2002, 1, 1, 0, 0, 1), true},
        {DateTime(-1, 0, 0, 0, 0, 0), DateTime(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a.format() + " < " + c.b.format());
        EXPECT_EQ(c.a < c.b, c.less);
    }
    EXPECT_EQ(DateTime(2002, 9, 5, 1, 2, 3), DateTime(2002, 9, 5, 1, 2, 3));
    EXPECT_FALSE(DateTime(2002, 9, 5, 1, 2, 3) == DateTime(2002, 9, 5, 1, 2, 4));
}

TEST(DateTime, Clear) {
    DateTime d(2002, 9, 5, 14, 3, 9);
    d.clear();
    EXPECT_EQ(d, DateTime());
}

DateTime localTimeOf(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    return DateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                    local.tm_min, local.tm_sec);
}

TEST(DateTime, SetToNowIsTheLocalClock) {
    // Zones far from UTC, so that UTC or a month counted from 0 shows; the
    // clock is read around the call, which may cross a second.
    for (const char* zone : {"XST-13:45", "YST+11:30", "UTC0"}) {
        SCOPED_TRACE(zone);
        testing::ScopedVariable timeZone("TZ", zone);
        ::tzset();
        DateTime d;
        const std::time_t before = std::time(nullptr);
        d.setToNow();
        const std::time_t after = std::time(nullptr);
        bool matches = false;
        for (std::time_t when = before; when <= after; ++when) {
            matches = matches || d == localTimeOf(when);
        }
        EXPECT_TRUE(matches) << d.format() << " against " << localTimeOf(before).format();
    }
    ::tzset(); // the zone put back by the last ScopedVariable
}

} // namespace
} // namespace vestrel
