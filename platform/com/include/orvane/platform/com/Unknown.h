#pragma once

// Objects that a host loads from a shared library by class identifier and
// reaches through interfaces identified by GUIDs.

#include <cstdint>
#include <orvane/platform/com/Guid.h>
#include <orvane/platform/com/HResult.h>

namespace orvane::platform::com {

inline constexpr Guid kIidUnknown = Guid::parse("{00000000-0000-0000-C000-000000000046}");

// The root of every interface.
class Unknown {
public:
    // Stores the interface in *object with a reference added, or null and
    // kNoInterface.
    virtual HResult queryInterface(const Guid& iid, void** object) = 0;
    virtual std::uint32_t addRef() = 0;
    virtual std::uint32_t release() = 0;

protected:
    ~Unknown() = default;
};

} // namespace orvane::platform::com
