#pragma once

// Hexadecimal digits, for every layer that writes or reads them.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vestrel {

inline constexpr std::string_view kHexDigitsLower = "0123456789abcdef";
inline constexpr std::string_view kHexDigitsUpper = "0123456789ABCDEF";

// 0 to 15 for a hexadecimal digit of either case; -1 for anything else.
constexpr int hexDigitValue(char32_t c) {
    if (c >= '0' && c <= '9') {
        return static_cast<int>(c - '0');
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<int>(c - 'a' + 10);
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<int>(c - 'A' + 10);
    }
    return -1;
}

// Appends each byte as two lower-case digits.
inline void appendHex(std::string& out, std::span<const std::byte> bytes) {
    out.reserve(out.size() + bytes.size() * 2);
    for (const std::byte byte : bytes) {
        out.push_back(kHexDigitsLower[std::to_integer<unsigned>(byte) >> 4]);
        out.push_back(kHexDigitsLower[std::to_integer<unsigned>(byte) & 0xF]);
    }
}

inline void appendHex(std::string& out, std::span<const std::uint8_t> bytes) {
    appendHex(out, std::as_bytes(bytes));
}

} // namespace vestrel
