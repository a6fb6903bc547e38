#pragma once

#include "orvane/platform/mapi/IUnknown.h"

namespace orvane::platform::mapi {

class IMAPIAdviseSink : public IUnknown {
public:
    virtual ULONG OnNotify(ULONG count, NOTIFICATION* notifications) = 0;
};

} // namespace orvane::platform::mapi
