#include "orvane/app/LevelStripes.h"

#include <algorithm>

namespace orvane::app {

std::vector<int> levelStripeRows(int top, int bottom, int level) {
    level = std::clamp(level, 0, 100);
    const int filled = (bottom - top) * level / 100;
    const int stop = bottom - filled;
    std::vector<int> rows;
    for (int y = bottom; y > stop; y -= 4) {
        rows.push_back(y);
    }
    return rows;
}

} // namespace orvane::app
