#pragma once

// Readable failure output for the wide and byte texts of the text tests.

#include <cstdio>
#include <string>
#include <string_view>

namespace vestrel::testing {

inline std::string hexUnits(std::u16string_view text) {
    std::string out;
    char unit[8];
    for (const char16_t c : text) {
        std::snprintf(unit, sizeof unit, "%04X ", static_cast<unsigned>(c));
        out += unit;
    }
    return out;
}

inline std::string hexBytes(std::string_view text) {
    std::string out;
    char byte[4];
    for (const char c : text) {
        std::snprintf(byte, sizeof byte, "%02X ", static_cast<unsigned char>(c));
        out += byte;
    }
    return out;
}

} // namespace vestrel::testing
