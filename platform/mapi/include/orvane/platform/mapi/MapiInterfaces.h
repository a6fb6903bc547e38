#pragma once

// The mail-store interfaces: reference-counted objects in the shape of the
// messaging interfaces the crawler was designed around. Every object starts
// with one reference that belongs to whoever received it; Release at zero
// destroys it. Calls return HRESULT result codes; out pointers are written
// only on success.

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

class IMAPITable;

class IStream : public IUnknown {
public:
    // Reads up to cb bytes; fewer (0 at the end) is not a failure.
    virtual HRESULT Read(void* buffer, ULONG cb, ULONG* cbRead) = 0;
    virtual HRESULT Write(const void* buffer, ULONG cb, ULONG* cbWritten) = 0;
    virtual HRESULT Seek(LONGLONG move, ULONG origin, ULONGLONG* newPosition) = 0;
    virtual HRESULT Stat(STATSTG* stat, ULONG statFlags) = 0;
    // Copies up to cb bytes from the current position into target.
    virtual HRESULT CopyTo(IStream* target, ULONGLONG cb, ULONGLONG* cbRead,
                           ULONGLONG* cbWritten) = 0;
    virtual HRESULT Commit(ULONG flags) = 0;
};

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

class IMAPITable : public IUnknown {
public:
    virtual HRESULT GetRowCount(ULONG flags, ULONG* count) = 0;
    virtual HRESULT SetColumns(const SPropTagArray* columns, ULONG flags) = 0;
    // A null restriction removes the one in force; both calls move the
    // cursor to the first row.
    virtual HRESULT Restrict(const SRestriction* restriction, ULONG flags) = 0;
    virtual HRESULT SortTable(const SSortOrderSet* sortCriteria, ULONG flags) = 0;
    // Up to rowCount rows from the cursor (backwards when negative); an
    // empty set at the end.
    virtual HRESULT QueryRows(LONG rowCount, ULONG flags, SRowSet** rows) = 0;
    virtual HRESULT SeekRow(BOOKMARK origin, LONG rowCount, LONG* rowsSought) = 0;
};

class IMAPIContainer : public IMAPIProp {
public:
    virtual HRESULT GetContentsTable(ULONG flags, IMAPITable** table) = 0;
    virtual HRESULT GetHierarchyTable(ULONG flags, IMAPITable** table) = 0;
    virtual HRESULT OpenEntry(ULONG cbEntryID, const BYTE* entryID, const IID* iid, ULONG flags,
                              ULONG* objType, IUnknown** object) = 0;
};

class IMAPIFolder : public IMAPIContainer {};
class IABContainer : public IMAPIContainer {};
class IMailUser : public IMAPIProp {};
class IProfSect : public IMAPIProp {};
class IAttach : public IMAPIProp {};

class IMessage : public IMAPIProp {
public:
    virtual HRESULT GetAttachmentTable(ULONG flags, IMAPITable** table) = 0;
    virtual HRESULT OpenAttach(ULONG attachmentNum, const IID* iid, ULONG flags,
                               IAttach** attach) = 0;
    virtual HRESULT GetRecipientTable(ULONG flags, IMAPITable** table) = 0;
};

class IMAPIAdviseSink : public IUnknown {
public:
    virtual ULONG OnNotify(ULONG count, NOTIFICATION* notifications) = 0;
};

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

class IProfAdmin : public IUnknown {
public:
    // Rows of PR_DISPLAY_NAME_A and PR_DEFAULT_PROFILE.
    virtual HRESULT GetProfileTable(ULONG flags, IMAPITable** table) = 0;
};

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
};

} // namespace orvane::platform::mapi
