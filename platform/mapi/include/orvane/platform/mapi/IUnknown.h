#pragma once

// The mail-store objects: reference counted, in the shape of the messaging
// interfaces the crawler was designed around. Every object starts with one
// reference that belongs to whoever received it; Release at zero destroys
// it. Calls return HRESULT result codes; out pointers are written only on
// success.

#include "orvane/platform/mapi/MapiTypes.h"

namespace orvane::platform::mapi {

class IUnknown {
public:
    virtual HRESULT QueryInterface(const IID& iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

} // namespace orvane::platform::mapi
