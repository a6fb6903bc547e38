#include "vestrel/TextEncoding.h"

#include "TextTables.inc"
#include "vestrel/Utf16.h"

#include <algorithm>
#include <cstring>

namespace vestrel {
namespace {

// Characters below 128 are the same in both code pages; above, the first
// table position that holds the character wins.
unsigned char fromCodePage(const char32_t (&table)[256], char32_t character,
                           unsigned char substitute) {
    if (character < 0x80) {
        return static_cast<unsigned char>(character);
    }
    for (unsigned position = 0x80; position < 256; ++position) {
        if (table[position] == character) {
            return static_cast<unsigned char>(position);
        }
    }
    return substitute;
}

void appendUtf16(char32_t codePoint, std::u16string& out) {
    if (codePoint < 0x10000) {
        out.push_back(static_cast<char16_t>(codePoint));
        return;
    }
    out.push_back(utf16::highSurrogate(codePoint));
    out.push_back(utf16::lowSurrogate(codePoint));
}

// Where the run of 7-bit bytes that starts at `from` ends.
std::size_t asciiRunEnd(std::string_view narrow, std::size_t from) {
    while (from < narrow.size() && static_cast<unsigned char>(narrow[from]) < 0x80) {
        ++from;
    }
    return from;
}

void decodeUtf8(std::string_view narrow, std::u16string& out) {
    out.reserve(narrow.size());
    std::size_t position = 0;
    while (position < narrow.size()) {
        // Mail text is mostly 7-bit: such runs are widened as they stand, in
        // one pass, instead of a character at a time.
        const std::size_t end = asciiRunEnd(narrow, position);
        if (end > position) {
            const std::size_t old = out.size();
            out.resize(old + (end - position));
            std::copy(narrow.begin() + static_cast<std::ptrdiff_t>(position),
                      narrow.begin() + static_cast<std::ptrdiff_t>(end), out.begin() + old);
            position = end;
            continue;
        }
        appendUtf16(decodeUtf8Char(narrow, position), out);
    }
}

void encodeUtf8(std::u16string_view text, std::string& out) {
    out.reserve(text.size() + text.size() / 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (utf16::isHighSurrogate(unit) && i + 1 < text.size() &&
            utf16::isLowSurrogate(text[i + 1])) {
            appendUtf8(utf16::combine(unit, text[i + 1]), out);
            ++i;
            continue;
        }
        // A lone surrogate is not a character; appendUtf8 writes U+FFFD.
        appendUtf8(unit, out);
    }
}

// The lone surrogates that stand for bytes of a path that are not UTF-8;
// bytes below 0x80 are always characters.
constexpr char16_t kPathByteBase = 0xDC00;
constexpr char16_t kFirstPathByte = kPathByteBase + 0x80;
constexpr char16_t kLastPathByte = kPathByteBase + 0xFF;

bool isPathByte(char16_t unit) {
    return unit >= kFirstPathByte && unit <= kLastPathByte;
}

// A lone low surrogate in the text at i (one not preceded by a high one).
bool isLonePathByte(std::u16string_view text, std::size_t i) {
    return isPathByte(text[i]) && (i == 0 || !utf16::isHighSurrogate(text[i - 1]));
}

} // namespace

char32_t cp1252ToUnicode(unsigned char byte) {
    return tables::kCp1252[byte];
}

char32_t macRomanToUnicode(unsigned char byte) {
    return tables::kMacRoman[byte];
}

unsigned char unicodeToCp1252(char32_t character) {
    return fromCodePage(tables::kCp1252, character, kCp1252Substitute);
}

unsigned char unicodeToMacRoman(char32_t character) {
    return fromCodePage(tables::kMacRoman, character, kMacRomanSubstitute);
}

void fromNarrow(std::u16string& out, std::string_view narrow, TextEncoding encoding) {
    out.clear();
    switch (encoding) {
    case kEncodingAscii:
        // 7-bit text is the contract; a stray high byte is widened as a
        // signed char, as callers that widen Java's bytes expect.
        for (const char byte : narrow) {
            out.push_back(static_cast<char16_t>(static_cast<signed char>(byte)));
        }
        return;
    case kEncodingWindows1252:
        for (const char byte : narrow) {
            out.push_back(static_cast<char16_t>(cp1252ToUnicode(static_cast<unsigned char>(byte))));
        }
        return;
    case kEncodingMacRoman:
        for (const char byte : narrow) {
            out.push_back(
                static_cast<char16_t>(macRomanToUnicode(static_cast<unsigned char>(byte))));
        }
        return;
    case kEncodingUtf8:
        decodeUtf8(narrow, out);
        return;
    default:
        return;
    }
}

std::u16string fromNarrow(std::string_view narrow, TextEncoding encoding) {
    std::u16string out;
    fromNarrow(out, narrow, encoding);
    return out;
}

void assignCString(std::u16string& out, const char* text, TextEncoding encoding) {
    fromNarrow(out, text == nullptr ? std::string_view() : std::string_view(text), encoding);
}

std::u16string wideFromNarrow(const char* text, TextEncoding encoding) {
    std::u16string out;
    assignCString(out, text, encoding);
    return out;
}

void fromUtf16(std::u16string& out, const char16_t* units, std::size_t count) {
    if (units == nullptr) {
        out.clear();
        return;
    }
    out.assign(units, count);
}

std::string toNarrow(std::u16string_view text, TextEncoding encoding) {
    std::string out;
    switch (encoding) {
    case kEncodingAscii:
        for (const char16_t unit : text) {
            out.push_back(unit < 0x80 ? static_cast<char>(unit) : kAsciiSubstitute);
        }
        break;
    case kEncodingWindows1252:
        for (const char16_t unit : text) {
            out.push_back(static_cast<char>(unicodeToCp1252(unit)));
        }
        break;
    case kEncodingMacRoman:
        for (const char16_t unit : text) {
            out.push_back(static_cast<char>(unicodeToMacRoman(unit)));
        }
        break;
    case kEncodingUtf8:
        encodeUtf8(text, out);
        break;
    default:
        break;
    }
    return out;
}

std::unique_ptr<char[]> newNarrowCString(std::u16string_view text, TextEncoding encoding) {
    const std::string narrow = toNarrow(text, encoding);
    auto copy = std::make_unique<char[]>(narrow.size() + 1);
    std::memcpy(copy.get(), narrow.data(), narrow.size());
    return copy;
}

std::optional<std::u16string> fromUtf8Strict(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t position = 0;
    while (position < text.size()) {
        char32_t value = 0;
        if (!decodeUtf8Strict(text, position, value)) {
            return std::nullopt;
        }
        appendUtf16(value, out);
    }
    return out;
}

std::optional<std::string> toUtf8Strict(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t value = text[i];
        if (utf16::isHighSurrogate(value) && i + 1 < text.size() &&
            utf16::isLowSurrogate(text[i + 1])) {
            value = utf16::combine(text[i], text[i + 1]);
            ++i;
        } else if (utf16::isSurrogate(value)) {
            return std::nullopt;
        }
        appendUtf8(value, out);
    }
    return out;
}

std::u16string pathText(std::string_view path) {
    std::u16string out;
    out.reserve(path.size());
    std::size_t position = 0;
    while (position < path.size()) {
        const std::size_t start = position;
        char32_t value = 0;
        if (decodeUtf8Strict(path, position, value)) {
            appendUtf16(value, out);
            continue;
        }
        out.push_back(
            static_cast<char16_t>(kPathByteBase + static_cast<unsigned char>(path[start])));
        position = start + 1;
    }
    return out;
}

std::string pathBytes(std::u16string_view text) {
    std::string out;
    std::size_t begin = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isLonePathByte(text, i)) {
            continue;
        }
        encodeUtf8(text.substr(begin, i - begin), out);
        if (i < text.size()) {
            out.push_back(static_cast<char>(text[i] - kPathByteBase));
        }
        begin = i + 1;
    }
    return out;
}

std::u16string pathDisplayText(std::u16string_view text) {
    std::u16string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (isLonePathByte(out, i)) {
            out[i] = static_cast<char16_t>(kReplacementCharacter);
        }
    }
    return out;
}

} // namespace vestrel
