#pragma once

#include <orvane/platform/com/Guid.h>
#include <orvane/platform/com/Unknown.h>

namespace orvane::platform::com {

inline constexpr Guid kIidDispatch = Guid::parse("{00020400-0000-0000-C000-000000000046}");

// The automation interface: its type-information calls have no caller here,
// so it only marks objects that script hosts may reach.
class Dispatch : public Unknown {
protected:
    ~Dispatch() = default;
};

} // namespace orvane::platform::com
