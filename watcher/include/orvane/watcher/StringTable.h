#pragma once

// The watcher's compiled-in texts by number: the application rules and the
// window title.

#include <cstdint>
#include <map>
#include <string>

namespace orvane::watcher {

using StringTable = std::map<std::uint32_t, std::u16string>;

// The window title.
inline constexpr std::uint32_t kTitleString = 103;

const StringTable& builtInStrings();

} // namespace orvane::watcher
