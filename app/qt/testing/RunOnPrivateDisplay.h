#pragma once

#include <functional>

namespace orvane::app::testing {

// Runs `run` in an application on a private Xvfb (on a display number it
// picks itself) with openbox as its window manager: Qt on its xcb platform
// there, with the program's own fonts. What `run` returns is the result;
// 1, with the reason on standard error, when the display does not come up.
int runOnPrivateDisplay(int& argc, char** argv, const std::function<int()>& run);

} // namespace orvane::app::testing
