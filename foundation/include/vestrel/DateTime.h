#pragma once

// Calendar time without time zone, in the text form of XML-RPC's
// dateTime.iso8601 values: YYYYMMDDTHH:MM:SS.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vestrel {

class DateTime {
public:
    static constexpr std::size_t kTextLength = 17;

    // Every field 0, which stands for a missing date.
    DateTime() = default;
    DateTime(std::int32_t year, std::int32_t month, std::int32_t day, std::int32_t hour,
             std::int32_t minute, std::int32_t second);

    void clear();
    // Local time, to the second.
    void setToNow();

    bool operator==(const DateTime& other) const = default;
    // Field by field from the year down.
    bool operator<(const DateTime& other) const;

    // Writes the 17 characters and a NUL. Each field keeps its last four
    // (year) or two digits.
    void format(std::span<char, kTextLength + 1> buffer) const;
    std::string format() const;
    // Clears, then reads leniently: "-" may separate the date fields and ":"
    // the time fields; fields that the text does not reach stay 0. Never
    // fails and never reads past the end of the text.
    void parse(std::string_view text);

    std::int32_t year = 0;
    std::int32_t month = 0;
    std::int32_t day = 0;
    std::int32_t hour = 0;
    std::int32_t minute = 0;
    std::int32_t second = 0;
};

} // namespace vestrel
