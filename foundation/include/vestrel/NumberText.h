#pragma once

// Signed 64-bit integers to and from decimal text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vestrel {

// Writes the decimal text and a terminating NUL into buffer. Returns true
// when the whole text fitted; a short buffer gets the leading digits.
bool int64ToDecimal(std::int64_t value, char* buffer, std::size_t size);

// An optional sign, then digits up to the first non-digit; no white space
// is skipped, no digits gives 0, and overflow wraps modulo 2^64.
std::int64_t parseInt64(std::string_view text);

void int64ToText(std::u16string& out, std::int64_t value);
std::u16string wideFromInt64(std::int64_t value);
std::int64_t textToInt64(std::u16string_view text);

} // namespace vestrel
