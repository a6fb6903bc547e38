#include "orvane/WireText.h"

#include "vestrel/TextEncoding.h"

namespace orvane {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool isHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

bool isWireCharacter(char16_t unit) {
    if (unit < 0x20) {
        return unit == u'\t' || unit == u'\n' || unit == u'\r';
    }
    // U+FFFE and U+FFFF are no XML characters; xmlrpc-c refuses them too.
    return unit < 0xD800 || (unit > 0xDFFF && unit < 0xFFFE);
}

} // namespace

std::u16string toWireText(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            ++i; // a character above U+FFFF: one replacement for the pair
            out.push_back(kReplacement);
            continue;
        }
        out.push_back(isWireCharacter(unit) ? unit : kReplacement);
    }
    return out;
}

std::string toWireUtf8(std::u16string_view text) {
    return vestrel::toNarrow(toWireText(text), vestrel::kEncodingUtf8);
}

} // namespace orvane
