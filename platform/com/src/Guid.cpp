#include "orvane/platform/com/Guid.h"

#include <vestrel/HexDigits.h>

namespace orvane::platform::com {

namespace {

void appendHex(std::u16string& out, std::uint32_t value, int digits) {
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
        out.push_back(static_cast<char16_t>(vestrel::kHexDigitsUpper[(value >> shift) & 0xF]));
    }
}

} // namespace

std::u16string Guid::text() const {
    std::u16string out = u"{";
    appendHex(out, data1, 8);
    out.push_back(u'-');
    appendHex(out, data2, 4);
    out.push_back(u'-');
    appendHex(out, data3, 4);
    out.push_back(u'-');
    for (std::size_t i = 0; i < data4.size(); ++i) {
        if (i == 2) {
            out.push_back(u'-');
        }
        appendHex(out, data4[i], 2);
    }
    out.push_back(u'}');
    return out;
}

} // namespace orvane::platform::com
