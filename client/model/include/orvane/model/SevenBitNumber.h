#pragma once

// Numbers kept in seven bits a byte, the lowest first, every byte but the
// last with its high bit set: the lengths and counts of a packed form, most
// of which take one byte.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

inline void appendSevenBitNumber(std::uint64_t value, std::string& out) {
    while (value >= 0x80) {
        out.push_back(static_cast<char>((value & 0x7f) | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<char>(value));
}

// The number at position, moving past it; nothing when the bytes end first.
inline std::optional<std::uint64_t> readSevenBitNumber(std::string_view bytes,
                                                       std::size_t& position) {
    std::uint64_t value = 0;
    for (int shift = 0; position < bytes.size() && shift < 64; shift += 7) {
        const auto byte = static_cast<unsigned char>(bytes[position++]);
        value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
        if ((byte & 0x80) == 0) {
            return value;
        }
    }
    return std::nullopt;
}

} // namespace orvane
