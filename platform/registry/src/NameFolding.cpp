#include "NameFolding.h"

#include "vestrel/UnicodeCharacter.h"

namespace orvane::platform::registry {
namespace {

bool isSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDFFF;
}

// Each code unit on its own: surrogates, and characters whose upper case
// lies outside the 16-bit range, stay as they are.
char16_t upperUnit(char16_t unit) {
    if (unit < 0x80) {
        return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - 0x20) : unit;
    }
    if (isSurrogate(unit)) {
        return unit;
    }
    const char32_t upper = vestrel::unicodeToUpper(unit);
    if (upper > 0xFFFF || isSurrogate(upper)) {
        return unit;
    }
    return static_cast<char16_t>(upper);
}

} // namespace

std::u16string foldName(std::u16string_view name) {
    std::u16string folded(name);
    for (auto& unit : folded) {
        unit = upperUnit(unit);
    }
    return folded;
}

} // namespace orvane::platform::registry
