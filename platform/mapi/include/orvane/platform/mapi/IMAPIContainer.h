#pragma once

#include "orvane/platform/mapi/IMAPIProp.h"
#include "orvane/platform/mapi/IMAPITable.h"
#include "orvane/platform/mapi/IUnknown.h"

namespace orvane::platform::mapi {

class IMAPIContainer : public IMAPIProp {
public:
    virtual HRESULT GetContentsTable(ULONG flags, IMAPITable** table) = 0;
    virtual HRESULT GetHierarchyTable(ULONG flags, IMAPITable** table) = 0;
    virtual HRESULT OpenEntry(ULONG cbEntryID, const BYTE* entryID, const IID* iid, ULONG flags,
                              ULONG* objType, IUnknown** object) = 0;
};

} // namespace orvane::platform::mapi
