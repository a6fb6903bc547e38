#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::addin::evolution {

// Evolution names its contacts and events by texts of its own, not by entry
// identifiers: such a name is spelled as one, two upper-case digits per
// byte, when a saved item's record of the class can hold it; nothing when it
// cannot, as a cut identifier would name another item.
std::optional<std::u16string> spelledEntryId(std::string_view bytes, std::int32_t itemClass);

} // namespace orvane::addin::evolution
