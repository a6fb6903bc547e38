#pragma once

// Surrogate pairs of UTF-16, shared by the converters and the case mapping.

namespace vestrel::utf16 {

inline bool isHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
inline bool isLowSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}
inline bool isSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDFFF;
}

inline char32_t combine(char16_t high, char16_t low) {
    return 0x10000 + ((char32_t(high - 0xD800) << 10) | char32_t(low - 0xDC00));
}
inline char16_t highSurrogate(char32_t codePoint) {
    return static_cast<char16_t>(0xD800 | ((codePoint - 0x10000) >> 10));
}
inline char16_t lowSurrogate(char32_t codePoint) {
    return static_cast<char16_t>(0xDC00 | ((codePoint - 0x10000) & 0x3FF));
}

} // namespace vestrel::utf16
