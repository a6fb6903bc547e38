#pragma once

#include "orvane/platform/mapi/IMAPITable.h"
#include "orvane/platform/mapi/IUnknown.h"

namespace orvane::platform::mapi {

class IProfAdmin : public IUnknown {
public:
    // Rows of PR_DISPLAY_NAME_A and PR_DEFAULT_PROFILE.
    virtual HRESULT GetProfileTable(ULONG flags, IMAPITable** table) = 0;
};

} // namespace orvane::platform::mapi
