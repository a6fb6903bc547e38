#pragma once

#include <cstdint>
#include <string>

namespace orvane::wizard {

// "2 hours 1 min", "59 min", "60 sec" ... for a positive number of seconds;
// empty for 0 or less.
std::u16string durationText(std::int64_t seconds);

} // namespace orvane::wizard
