#pragma once

// The crawler's millisecond tick count (monotonic). Tests replace it to
// drive time estimates and made-up identities.

#include <cstdint>
#include <functional>

namespace orvane {

std::uint32_t tickCount();
// An empty function restores the system's clock.
void setTickCountSource(std::function<std::uint32_t()> source);

} // namespace orvane
