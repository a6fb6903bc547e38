#pragma once

// Operations on wide text (UTF-16 code units): substrings, lower case,
// escaped lists and zero-terminated copies.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vestrel {

// Positions count code units from 0. Out-of-range arguments are clipped to
// the text; none of these fails.
std::u16string mid(std::u16string_view text, int start, int count);
std::u16string substring(std::u16string_view text, int start, int end);
std::u16string left(std::u16string_view text, int count);
std::u16string fromPosition(std::u16string_view text, int start);
std::u16string right(std::u16string_view text, int count);

// Simple lower-case mapping of every character; a valid surrogate pair is
// mapped as the one character it stands for.
void toLowerInPlace(std::u16string& text);
std::u16string toLowerCopy(std::u16string_view text);

// A list packed into one text: inside an element the separator and "\" are
// preceded by "\"; the empty list is a single "\".
std::vector<std::u16string> splitEscaped(std::u16string_view text, char16_t separator);
std::u16string joinEscaped(const std::vector<std::u16string>& list, char16_t separator);

// A zero-terminated copy of the units.
std::unique_ptr<char16_t[]> newWideCString(std::u16string_view text);
// Units before the terminator; a null pointer has length 0.
std::size_t wideStrLen(const char16_t* text);

} // namespace vestrel
