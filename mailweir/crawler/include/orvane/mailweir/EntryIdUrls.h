#pragma once

// Entry identifiers from the noun URLs the server names messages by.

#include <optional>
#include <orvane/platform/mapi/MapiTypes.h>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// The hexadecimal id text of a message URL ("outlook:/..."), or nothing for
// a URL of another scheme.
std::optional<std::string> entryIdTextFromUrl(std::u16string_view url);

// The entry identifier of a message URL; nothing for a URL of another scheme
// or an id that is not an even number of hexadecimal digits.
std::optional<std::vector<platform::mapi::BYTE>> entryIdFromUrl(std::u16string_view url);
std::optional<std::vector<platform::mapi::BYTE>> entryIdFromHex(const std::string& hex);

} // namespace orvane
