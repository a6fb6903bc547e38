#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane::platform::registry {

// UTF-16 <-> UTF-8 for the hive files. Text that is not well-formed (a lone
// surrogate, a bad byte) has no conversion.
std::optional<std::string> toUtf8(std::u16string_view text);
std::optional<std::u16string> toUtf16(std::string_view text);

// The form under which names compare: each code unit in upper case, as the
// Windows registry compares names.
std::u16string foldName(std::u16string_view name);

} // namespace orvane::platform::registry
