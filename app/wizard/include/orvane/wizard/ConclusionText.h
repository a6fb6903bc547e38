#pragma once

#include <string>

namespace orvane::wizard {

// What the conclusion page tells the user comes after Finish: the main
// window as it will show itself, hiding at the screen's edge with auto-hide
// on, floating beside its status window otherwise.
std::u16string conclusionText(bool autoHide);

} // namespace orvane::wizard
