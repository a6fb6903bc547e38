#pragma once

#include <optional>
#include <string_view>

namespace orvane {

// The text of the first <i8> (or <ex:i8>) element of an answer that is not
// a plain 64-bit integer: an optional sign and decimal digits, in range,
// with nothing around them. xmlrpc-c crashes while it words its own fault
// for such a value, so answers are checked before it parses them (the
// transport reads answers itself; xmlrpc-c's parse still runs beside its
// reader where the two are compared).
// Comments, CDATA sections and processing instructions outside the
// elements are skipped; markup inside one makes it malformed.
std::optional<std::string_view> firstMalformedEightByteInteger(std::string_view xml);

} // namespace orvane
