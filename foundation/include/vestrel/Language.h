#pragma once

// Language numbers of the error texts and the process-wide language setting.

#include <string_view>

namespace vestrel {

// 0 American English, 1 International English, 2 French, 3 Italian,
// 4 German, 5 Spanish, 7 a name not in the table.
using Language = int;
inline constexpr Language kLanguageAmericanEnglish = 0;
inline constexpr Language kLanguageUnknown = 7;

// The index of the first table name that the text begins with
// (case-sensitive), or kLanguageUnknown.
Language languageIndexOf(std::u16string_view name);

class LanguageSetting {
public:
    Language getCurrentLanguage() const { return kLanguageAmericanEnglish; }
    Language getDefaultLanguage() const { return kLanguageAmericanEnglish; }
};

// Created on first use; there is no way to change the languages.
const LanguageSetting& currentLanguage();

} // namespace vestrel
