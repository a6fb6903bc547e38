#include "vestrel/NumberText.h"

#include "vestrel/TextEncoding.h"

namespace vestrel {
namespace {

constexpr std::uint64_t kLargestDivisor = 1'000'000'000'000'000'000ULL;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

bool int64ToDecimal(std::int64_t value, char* buffer, std::size_t size) {
    if (buffer == nullptr || size == 0) {
        return false;
    }
    const std::size_t room = size - 1;
    std::size_t written = 0;
    // The magnitude as unsigned, so the most negative value needs no
    // special case.
    std::uint64_t magnitude = static_cast<std::uint64_t>(value);
    if (value < 0) {
        magnitude = 0 - magnitude;
        if (written < room) {
            buffer[written++] = '-';
        }
    }
    bool digitWritten = false;
    bool complete = false;
    for (std::uint64_t divisor = kLargestDivisor; written < room; divisor /= 10) {
        if (digitWritten || divisor <= magnitude) {
            buffer[written++] = static_cast<char>('0' + magnitude / divisor);
            magnitude %= divisor;
            digitWritten = true;
        }
        if (divisor == 1) {
            complete = true;
            break;
        }
    }
    if (!digitWritten && written < room) {
        buffer[written++] = '0';
    }
    buffer[written] = '\0';
    return complete;
}

std::int64_t parseInt64(std::string_view text) {
    std::size_t position = 0;
    bool negative = false;
    if (position < text.size() && (text[position] == '+' || text[position] == '-')) {
        negative = text[position] == '-';
        ++position;
    }
    // Unsigned arithmetic wraps by definition; the conversion back to
    // signed is modulo 2^64 in C++20.
    std::uint64_t magnitude = 0;
    for (; position < text.size() && isDigit(text[position]); ++position) {
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(text[position] - '0');
    }
    if (negative) {
        magnitude = 0 - magnitude;
    }
    return static_cast<std::int64_t>(magnitude);
}

void int64ToText(std::u16string& out, std::int64_t value) {
    char buffer[32];
    int64ToDecimal(value, buffer, sizeof buffer);
    assignCString(out, buffer);
}

std::u16string wideFromInt64(std::int64_t value) {
    std::u16string out;
    int64ToText(out, value);
    return out;
}

std::int64_t textToInt64(std::u16string_view text) {
    return parseInt64(toNarrow(text, kEncodingAscii));
}

} // namespace vestrel
