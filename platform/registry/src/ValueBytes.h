#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace orvane::platform::registry {

// Value data as the Windows registry lays it out: little-endian numbers,
// strings as UTF-16LE with a terminating zero.

inline std::vector<std::uint8_t> littleEndianBytes(std::uint64_t number, std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (auto& byte : bytes) {
        byte = static_cast<std::uint8_t>(number);
        number >>= 8;
    }
    return bytes;
}

inline std::uint64_t littleEndian(const std::vector<std::uint8_t>& bytes) {
    std::uint64_t number = 0;
    for (std::size_t i = bytes.size(); i-- > 0;) {
        number = number << 8 | bytes[i];
    }
    return number;
}

inline std::vector<std::uint8_t> terminatedUtf16Bytes(std::u16string_view text) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() * 2 + 2);
    for (char16_t unit : text) {
        bytes.push_back(static_cast<std::uint8_t>(unit));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    bytes.insert(bytes.end(), {0, 0});
    return bytes;
}

} // namespace orvane::platform::registry
