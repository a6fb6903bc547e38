#pragma once

#include <orvane/platform/winmsg/Types.h>
#include <string_view>

namespace orvane::platform::winmsg {

// Returns the message number for `name` (case-insensitive, like window
// class names), the same in every process without any shared state: a hash
// of the name folded into 0xC000..0xFFFF.
//
// Two names can hash to one number. Datagrams of registered messages carry
// the full 64-bit hash of the name, and a receiver drops one whose hash does
// not match the name it registered, so a collision is never delivered as the
// wrong message. Within one process the second of two colliding names gets 0
// (registration failed) instead of a number that would be ambiguous there.
// An empty name also gets 0.
Uint registerWindowMessage(std::string_view name);

} // namespace orvane::platform::winmsg
