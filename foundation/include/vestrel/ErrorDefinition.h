#pragma once

#include "vestrel/Language.h"

#include <string>
#include <vector>

namespace vestrel {

// The localisable texts of one error, keyed by language, package and id.
struct ErrorDefinition {
    Language language = kLanguageAmericanEnglish;
    std::u16string package;
    std::u16string id;
    // Shown when every expected parameter is present; holds the markers.
    std::u16string withParametersText;
    // Shown when an expected parameter is missing.
    std::u16string noParametersText;
    std::u16string solutionText;
    std::vector<std::u16string> expectedParameters;
    bool critical = false;
};

} // namespace vestrel
