#include "vestrel/DateTime.h"

#include <ctime>
#include <tuple>

namespace vestrel {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The last `width` decimal digits of the field's magnitude, zero-padded.
char* writeField(char* out, std::int32_t value, int width) {
    auto magnitude = static_cast<std::uint32_t>(value);
    if (value < 0) {
        magnitude = 0 - magnitude;
    }
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    }
    return out + width;
}

// Reads the date text front to back without ever passing its end.
class DateTextReader {
public:
    explicit DateTextReader(std::string_view text) : text_(text) {}

    bool skipToDigit() {
        while (position_ < text_.size() && !isDigit(text_[position_])) {
            ++position_;
        }
        return position_ < text_.size();
    }
    void skipIf(char c) {
        if (nextIs(c)) {
            ++position_;
        }
    }
    bool nextIs(char c) const { return position_ < text_.size() && text_[position_] == c; }
    bool nextIsDigit() const { return position_ < text_.size() && isDigit(text_[position_]); }

    // Only the first character has been checked to be a digit; the others
    // are taken as digits whatever they are. False when the text ends first;
    // the field then keeps the digits read so far.
    bool readDigits(int count, std::int32_t& field) {
        for (int i = 0; i < count; ++i) {
            if (position_ >= text_.size()) {
                return false;
            }
            field = field * 10 + (static_cast<unsigned char>(text_[position_]) - '0');
            ++position_;
        }
        return true;
    }

    // An optional separator, then a digit pair; false when parsing stops.
    bool readPair(char separator, std::int32_t& field) {
        skipIf(separator);
        return nextIsDigit() && readDigits(2, field);
    }

private:
    std::string_view text_;
    std::size_t position_ = 0;
};

} // namespace

DateTime::DateTime(std::int32_t year, std::int32_t month, std::int32_t day, std::int32_t hour,
                   std::int32_t minute, std::int32_t second)
    : year(year), month(month), day(day), hour(hour), minute(minute), second(second) {}

void DateTime::clear() {
    *this = DateTime();
}

void DateTime::setToNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    *this = DateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                     local.tm_min, local.tm_sec);
}

bool DateTime::operator<(const DateTime& other) const {
    return std::tie(year, month, day, hour, minute, second) <
           std::tie(other.year, other.month, other.day, other.hour, other.minute, other.second);
}

void DateTime::format(std::span<char, kTextLength + 1> buffer) const {
    char* out = writeField(buffer.data(), year, 4);
    out = writeField(out, month, 2);
    out = writeField(out, day, 2);
    *out++ = 'T';
    out = writeField(out, hour, 2);
    *out++ = ':';
    out = writeField(out, minute, 2);
    *out++ = ':';
    out = writeField(out, second, 2);
    *out = '\0';
}

std::string DateTime::format() const {
    char buffer[kTextLength + 1];
    format(buffer);
    return std::string(buffer, kTextLength);
}

void DateTime::parse(std::string_view text) {
    clear();
    DateTextReader reader(text);
    if (!reader.skipToDigit() || !reader.readDigits(4, year)) {
        return;
    }
    if (!reader.readPair('-', month) || !reader.readPair('-', day)) {
        return;
    }
    if (!reader.nextIs('T')) {
        return;
    }
    reader.skipIf('T');
    if (!reader.nextIsDigit() || !reader.readDigits(2, hour)) {
        return;
    }
    if (!reader.readPair(':', minute)) {
        return;
    }
    reader.readPair(':', second);
}

} // namespace vestrel
