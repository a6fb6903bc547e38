#pragma once

#include <functional>

namespace orvane::app::testing {

// Runs `run` in an application on Qt's offscreen platform with the
// repository's fixed screen, so results do not depend on the machine's
// display, and with the program's own fonts. What `run` returns is the
// result.
int runOffscreen(int argc, char** argv, const std::function<int()>& run);

} // namespace orvane::app::testing
