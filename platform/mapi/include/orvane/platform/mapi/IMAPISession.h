#pragma once

#include "orvane/platform/mapi/IAddrBook.h"
#include "orvane/platform/mapi/IMAPITable.h"
#include "orvane/platform/mapi/IMsgStore.h"
#include "orvane/platform/mapi/IProfSect.h"
#include "orvane/platform/mapi/IUnknown.h"

namespace orvane::platform::mapi {

class IMAPISession : public IUnknown {
public:
    // Rows of PR_ENTRYID, PR_DISPLAY_NAME_A, PR_MDB_PROVIDER, PR_DEFAULT_STORE.
    virtual HRESULT GetMsgStoresTable(ULONG flags, IMAPITable** table) = 0;
    virtual HRESULT OpenMsgStore(ULONG_PTR uiParam, ULONG cbEntryID, const BYTE* entryID,
                                 const IID* iid, ULONG flags, IMsgStore** store) = 0;
    virtual HRESULT OpenAddressBook(ULONG_PTR uiParam, const IID* iid, ULONG flags,
                                    IAddrBook** addressBook) = 0;
    virtual HRESULT OpenProfileSection(const MAPIUID* uid, const IID* iid, ULONG flags,
                                       IProfSect** section) = 0;
    // Rows of PR_DISPLAY_NAME_A, PR_RESOURCE_TYPE, PR_OBJECT_TYPE, PR_STATUS_CODE.
    virtual HRESULT GetStatusTable(ULONG flags, IMAPITable** table) = 0;
    virtual HRESULT OpenEntry(ULONG cbEntryID, const BYTE* entryID, const IID* iid, ULONG flags,
                              ULONG* objType, IUnknown** object) = 0;
    // *result is 1 when both identifiers name the same object, else 0.
    virtual HRESULT CompareEntryIDs(ULONG cbEntryID1, const BYTE* entryID1, ULONG cbEntryID2,
                                    const BYTE* entryID2, ULONG flags, ULONG* result) = 0;
    virtual HRESULT Logoff(ULONG_PTR uiParam, ULONG flags, ULONG reserved) = 0;
    // Why the session's last failed call with this result failed, in words;
    // *error is null when there is nothing to tell.
    virtual HRESULT GetLastError(HRESULT result, ULONG flags, MAPIERROR** error) = 0;
};

} // namespace orvane::platform::mapi
