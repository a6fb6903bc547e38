#pragma once

#include <string>
#include <string_view>

namespace orvane::platform::registry {

// The form under which names compare: each code unit in upper case, as the
// Windows registry compares names. The mapping is the foundation's fixed
// table, so a key's identity depends on no locale or C library version.
std::u16string foldName(std::u16string_view name);

} // namespace orvane::platform::registry
