#pragma once

#include <string>

namespace orvane::app {

// The texts of the about box.
struct AboutText {
    std::u16string title;   // "About Vestrel Orvane"
    std::u16string product; // "Vestrel Orvane"
    std::u16string version; // "Version 1.01 Build 1035,  9/5/2002"
};

AboutText aboutText();

} // namespace orvane::app
