#pragma once

// The striped level bars beside the legend buttons: 2-pixel stripes with
// 2-pixel gaps growing upward from the bar's bottom row.

#include <vector>

namespace orvane::app {

// The rows of the bar from top to bottom (bottom inclusive) at level 0 to
// 100, from the bottom up: each returned row y is drawn together with the
// row y - 1. Nothing for level 0.
std::vector<int> levelStripeRows(int top, int bottom, int level);

} // namespace orvane::app
