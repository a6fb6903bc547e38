#pragma once

// Character properties from the Unicode 3.1 character database.

namespace vestrel {

// The simple lower-case mapping; characters without one map to themselves.
char32_t unicodeToLower(char32_t character);
// The simple upper-case mapping; characters without one map to themselves.
char32_t unicodeToUpper(char32_t character);
// General category Nd.
bool isUnicodeDigit(char32_t codePoint);
// General categories Lu, Ll, Lt, Lm and Lo.
bool isUnicodeLetter(char32_t codePoint);

} // namespace vestrel
