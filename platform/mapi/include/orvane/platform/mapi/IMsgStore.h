#pragma once

#include "orvane/platform/mapi/IMAPIAdviseSink.h"
#include "orvane/platform/mapi/IMAPIProp.h"
#include "orvane/platform/mapi/IUnknown.h"

namespace orvane::platform::mapi {

class IMsgStore : public IMAPIProp {
public:
    // Notifications of the events in eventMask for the whole store (no
    // entry identifier) or one folder; the store keeps a reference to the
    // sink until Unadvise.
    virtual HRESULT Advise(ULONG cbEntryID, const BYTE* entryID, ULONG eventMask,
                           IMAPIAdviseSink* sink, ULONG* connection) = 0;
    virtual HRESULT Unadvise(ULONG connection) = 0;
    // A null or empty entry identifier opens the store's root folder.
    virtual HRESULT OpenEntry(ULONG cbEntryID, const BYTE* entryID, const IID* iid, ULONG flags,
                              ULONG* objType, IUnknown** object) = 0;
    // The folder that receives messages of the class (every class for
    // null); the identifier and explicit class are MAPIAllocateBuffer'ed.
    virtual HRESULT GetReceiveFolder(const char* messageClass, ULONG flags, ULONG* cbEntryID,
                                     BYTE** entryID, char** explicitClass) = 0;
    virtual HRESULT StoreLogoff(ULONG* flags) = 0;
};

} // namespace orvane::platform::mapi
