#pragma once

// What the tests expect an identifier spelled as: two upper-case digits per
// byte, written out here rather than taken from the module.

#include <string>
#include <string_view>

namespace orvane::addin::evolution {

inline std::u16string upperHexOf(std::string_view bytes) {
    std::u16string hex;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        hex += u"0123456789ABCDEF"[byte >> 4];
        hex += u"0123456789ABCDEF"[byte & 0xF];
    }
    return hex;
}

} // namespace orvane::addin::evolution
