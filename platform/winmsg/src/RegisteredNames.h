#pragma once

#include <cstdint>
#include <optional>
#include <orvane/platform/winmsg/Types.h>
#include <string_view>

namespace orvane::platform::winmsg {

// The process's table behind registerWindowMessage(): which name hash each
// registered number stands for here.
class RegisteredNames {
public:
    static std::uint64_t hash(std::string_view name);
    static Uint numberOf(std::uint64_t nameHash);
    // The hash of the name this process registered under `message`, if any.
    static std::optional<std::uint64_t> hashOf(Uint message);
    static bool isRegistered(Uint message);
};

} // namespace orvane::platform::winmsg
