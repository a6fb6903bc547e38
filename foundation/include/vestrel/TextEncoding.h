#pragma once

// Conversions between wide text (UTF-16 code units) and the narrow 8-bit
// encodings found at the edges: 7-bit ASCII, Windows-1252, Mac OS Roman and
// UTF-8.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vestrel {

// A plain int so that callers may pass stored or received numbers; any value
// other than the four below converts nothing (the result is empty).
using TextEncoding = int;
inline constexpr TextEncoding kEncodingAscii = 0;
inline constexpr TextEncoding kEncodingWindows1252 = 1;
inline constexpr TextEncoding kEncodingMacRoman = 2;
inline constexpr TextEncoding kEncodingUtf8 = 3;

inline constexpr char32_t kReplacementCharacter = 0xFFFD;
inline constexpr unsigned char kAsciiSubstitute = '?';
inline constexpr unsigned char kCp1252Substitute = 191;
inline constexpr unsigned char kMacRomanSubstitute = 192;

// Single characters of the two code pages.
char32_t cp1252ToUnicode(unsigned char byte);
char32_t macRomanToUnicode(unsigned char byte);
// A character the code page lacks gives its substitute byte.
unsigned char unicodeToCp1252(char32_t character);
unsigned char unicodeToMacRoman(char32_t character);

// Decodes one UTF-8 sequence at position and moves position past it.
// Malformed input gives U+FFFD; so do overlong forms (Java's C0 80 for a
// zero among them), 5- and 6-byte forms and values above U+10FFFF. Surrogate
// codes in three-byte form, as Java's modified UTF-8 writes them, are
// answered unchanged. Requires position < text.size().
char32_t decodeUtf8Char(std::string_view text, std::size_t& position);
// The strict reading, for stored text that must come back exactly as it was
// written: false for anything decodeUtf8Char would replace, and for
// surrogate codes.
bool decodeUtf8Strict(std::string_view text, std::size_t& position, char32_t& value);
// The length of text without the first bytes of a multi-byte sequence that
// its end cuts short: where text read up to a byte limit may end.
std::size_t completeUtf8Length(std::string_view text);
// Appends the UTF-8 form of a scalar value; a surrogate code or a value
// above U+10FFFF is written as U+FFFD.
void appendUtf8(char32_t codePoint, std::string& out);

// Replaces out by the decoded narrow text. UTF-8 sequences above U+FFFF
// become surrogate pairs.
void fromNarrow(std::u16string& out, std::string_view narrow, TextEncoding encoding);
std::u16string fromNarrow(std::string_view narrow, TextEncoding encoding);
// fromNarrow of a NUL-terminated text; a null pointer is the empty text.
void assignCString(std::u16string& out, const char* text, TextEncoding encoding = kEncodingAscii);
std::u16string wideFromNarrow(const char* text, TextEncoding encoding = kEncodingAscii);
void fromUtf16(std::u16string& out, const char16_t* units, std::size_t count);

// Encodes wide text. For UTF-8 a valid surrogate pair becomes one 4-byte
// sequence and a lone surrogate becomes U+FFFD.
std::string toNarrow(std::u16string_view text, TextEncoding encoding);
// A NUL-terminated copy of toNarrow.
std::unique_ptr<char[]> newNarrowCString(std::u16string_view text, TextEncoding encoding);

// Strict UTF-8 for names and texts that must round-trip exactly: nothing is
// replaced, and text that is not well-formed (a malformed, overlong or
// surrogate sequence; a lone surrogate) has no conversion.
std::optional<std::u16string> fromUtf8Strict(std::string_view text);
std::optional<std::string> toUtf8Strict(std::u16string_view text);

// File paths are bytes, not always UTF-8. As wide text a path's well-formed
// UTF-8 reads as its characters and every other byte B as the lone surrogate
// U+DC00 + B, so that the text converts back to the exact bytes and two
// paths never share one text. A UTF-8 path reads as fromNarrow reads it.
std::u16string pathText(std::string_view path);
// The bytes of a path text; a surrogate that pathText does not write
// becomes U+FFFD, as in toNarrow.
std::string pathBytes(std::u16string_view text);
// A path text to show or to store as text: each byte that was not UTF-8 as
// U+FFFD.
std::u16string pathDisplayText(std::u16string_view text);

} // namespace vestrel
