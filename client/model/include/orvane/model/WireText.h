#pragma once

// Text inside xmlrpc-c's values. xmlrpc-c holds text as 16-bit characters:
// it refuses every character above U+FFFF, in a value it builds as in an
// answer it parses. Such characters therefore pass through it in a carried
// form it accepts: the marker U+FDD0 (a noncharacter) followed by two
// characters of U+E000..U+E3FF holding the upper and the lower ten bits of
// the character less 0x10000. A U+FDD0 of the text itself is carried as two
// markers, so every text comes back exactly. The transport writes the real
// characters into each request and carries those of each answer, so only
// xmlrpc-c's values ever hold the carried form.
//
// XML has no way to hold a C0 control other than TAB, LF and CR, nor U+FFFE
// or U+FFFF, not even as a reference; those become U+FFFD so that one odd
// character never fails a whole call. A lone surrogate is no character at
// all and is refused.

#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// The UTF-8 bytes of the text in carried form; nothing for a text holding a
// lone surrogate.
std::optional<std::string> toCarriedUtf8(std::u16string_view text);
// The same for UTF-8 text; nothing for bytes that are not well-formed UTF-8
// (malformed, overlong or surrogate sequences).
std::optional<std::string> utf8ToCarriedUtf8(std::string_view utf8);

// Whether XML allows the character in a document at all (surrogate codes
// are no characters).
bool isXmlCharacter(char32_t character);
// Whether xmlrpc-c's values hold the character only in carried form: above
// U+FFFF, and U+FDD0 itself.
bool needsCarrying(char32_t character);
// Appends the carried form of a character above U+FFFF or of U+FDD0.
void appendCarried(char32_t character, std::string& out);

// The real UTF-8 of a carried text. A marker that starts no carried
// character is left as it is.
std::string restoreCarriedUtf8(std::string_view carried);
// restoreCarriedUtf8, decoded to wide text.
std::u16string fromCarriedUtf8(std::string_view carried);

} // namespace orvane
