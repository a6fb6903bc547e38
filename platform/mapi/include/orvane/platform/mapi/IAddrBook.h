#pragma once

#include "orvane/platform/mapi/IMAPIProp.h"
#include "orvane/platform/mapi/IUnknown.h"

namespace orvane::platform::mapi {

class IAddrBook : public IMAPIProp {
public:
    // A null or empty entry identifier opens the root container.
    virtual HRESULT OpenEntry(ULONG cbEntryID, const BYTE* entryID, const IID* iid, ULONG flags,
                              ULONG* objType, IUnknown** object) = 0;
    // Replaces each entry's values by those of the one directory entry
    // whose display name matches; MAPI_E_NOT_FOUND or
    // MAPI_E_AMBIGUOUS_RECIP when there is none or more than one.
    virtual HRESULT ResolveName(ULONG_PTR uiParam, ULONG flags, const char* newEntryTitle,
                                ADRLIST* adrList) = 0;
    virtual HRESULT Details(ULONG_PTR* uiParam, void* dismissCallback, void* dismissContext,
                            ULONG cbEntryID, const BYTE* entryID, void* buttonCallback,
                            void* buttonContext, const char* buttonText, ULONG flags) = 0;
};

} // namespace orvane::platform::mapi
