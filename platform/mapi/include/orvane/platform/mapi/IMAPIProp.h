#pragma once

#include "orvane/platform/mapi/IUnknown.h"

namespace orvane::platform::mapi {

class IMAPIProp : public IUnknown {
public:
    // One value per requested tag, in order (all properties for a null
    // array); a missing property comes back as PT_ERROR with
    // MAPI_E_NOT_FOUND and the call answers MAPI_W_ERRORS_RETURNED.
    virtual HRESULT GetProps(const SPropTagArray* tags, ULONG flags, ULONG* count,
                             SPropValue** values) = 0;
    // A property as an object: a stream of a text or binary property, the
    // tables of a folder or message, an embedded message.
    virtual HRESULT OpenProperty(ULONG propTag, const IID* iid, ULONG interfaceOptions, ULONG flags,
                                 IUnknown** object) = 0;
};

} // namespace orvane::platform::mapi
