#include "vestrel/Language.h"

#include <array>

namespace vestrel {
namespace {

// Searched in this order; the position is the language number.
constexpr std::array<std::u16string_view, 6> kLanguageNames = {
    u"American English", u"International English", u"French", u"Italian", u"German", u"Spanish",
};

} // namespace

Language languageIndexOf(std::u16string_view name) {
    for (std::size_t i = 0; i < kLanguageNames.size(); ++i) {
        if (name.starts_with(kLanguageNames[i])) {
            return static_cast<Language>(i);
        }
    }
    return kLanguageUnknown;
}

const LanguageSetting& currentLanguage() {
    static const LanguageSetting setting;
    return setting;
}

} // namespace vestrel
