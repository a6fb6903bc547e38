#pragma once

// Text rules of the legend lists. The lists lower-case only A to Z and
// compare code unit by code unit, as a C library without a locale does, so
// the order never depends on the user's language settings.

#include <cstdint>
#include <string>
#include <string_view>

namespace orvane::app {

// A to Z become a to z; nothing else changes.
std::u16string lowerAscii(std::u16string_view text);
// Negative, zero or positive, code unit by code unit.
int compareText(std::u16string_view a, std::u16string_view b);
// Removes every occurrence of each mark in turn ("re: ", then "fw: "),
// anywhere in the text; the text is expected in lower case already.
std::u16string removeReplyMarks(std::u16string_view loweredSubject);
// Carriage returns dropped, doubled line feeds halved, line feeds made
// "\r\n", tabs made four spaces, trimmed, and "\r\n" appended when anything
// is left.
std::u16string cleanPreviewText(std::u16string_view text);
// "N MB" above one mebibyte (rounded down), else kilobytes rounded up.
std::u16string formatFileSize(std::uint32_t size);
// Tabs become spaces, carriage returns go, and every run of line breaks
// becomes one "\r\n".
std::u16string normalizeText(std::u16string_view text);

} // namespace orvane::app
