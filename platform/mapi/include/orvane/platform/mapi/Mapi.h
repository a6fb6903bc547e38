#pragma once

// The process-wide entry points of the mail-store layer: start and stop,
// log-on, profile administration, the allocator of everything a call hands
// out, and the small utility calls the crawler uses. Which mail system
// answers is decided by the provider installed with installProvider (the
// in-memory provider in tests, the Maildir provider in the program).

#include "orvane/platform/mapi/IMAPIProp.h"
#include "orvane/platform/mapi/IMAPISession.h"
#include "orvane/platform/mapi/IMAPITable.h"
#include "orvane/platform/mapi/IProfAdmin.h"

#include <memory>
#include <string>

namespace orvane::platform::mapi {

// A mail system behind the layer.
class Provider {
public:
    virtual ~Provider() = default;
    // Asked at every MAPIInitialize; a failure fails that call.
    virtual HRESULT initialize() { return S_OK; }
    // profile is UTF-8; empty with MAPI_USE_DEFAULT means the default
    // profile (the first profile when none is flagged).
    virtual HRESULT logon(const std::string& profile, ULONG flags, IMAPISession** session) = 0;
    virtual HRESULT adminProfiles(IProfAdmin** admin) = 0;
};

// Replaces the provider for the next MAPIInitialize; sessions already
// logged on keep theirs.
void installProvider(std::shared_ptr<Provider> provider);

// Counted: every successful MAPIInitialize needs one MAPIUninitialize.
// MAPI_E_UNCONFIGURED when no provider is installed.
HRESULT MAPIInitialize(const MAPIINIT_0* init);
void MAPIUninitialize();
HRESULT MAPILogonEx(ULONG_PTR uiParam, const char* profileName, const char* password, ULONG flags,
                    IMAPISession** session);
HRESULT MAPIAdminProfiles(ULONG flags, IProfAdmin** admin);

// A buffer with its linked MAPIAllocateMore buffers; MAPIFreeBuffer of the
// first frees them all. Every buffer is zeroed and aligned for any value.
HRESULT MAPIAllocateBuffer(ULONG cb, void** buffer);
HRESULT MAPIAllocateMore(ULONG cb, void* parent, void** buffer);
ULONG MAPIFreeBuffer(void* buffer);
void FreeProws(SRowSet* rows);
void FreePadrlist(ADRLIST* list);
// An address list of entries with no values yet, in one buffer.
HRESULT allocateAdrList(ULONG entries, ADRLIST** list);

// GetProps of one tag; the property's PT_ERROR code when it is missing.
HRESULT HrGetOneProp(IMAPIProp* object, ULONG propTag, SPropValue** value);
// Sets the columns, restriction and sort, then reads every row (at most
// maxRows when it is above 0).
HRESULT HrQueryAllRows(IMAPITable* table, const SPropTagArray* columns,
                       const SRestriction* restriction, const SSortOrderSet* sortOrder,
                       LONG maxRows, SRowSet** rows);
// The first value carrying the tag (any type when the tag's type is
// PT_UNSPECIFIED), or null.
const SPropValue* PpropFindProp(const SPropValue* values, ULONG count, ULONG propTag);
// Two upper-case hexadecimal digits per byte and a terminating NUL into
// text, which holds 2 * cb + 1 characters.
void HexFromBin(const BYTE* bytes, int cb, char* text);
// The bytes of an even-length hexadecimal text; false for any other text.
bool FBinFromHex(const char* text, BYTE* bytes);

// FILETIME and Unix time in seconds.
FILETIME fileTimeFromUnixSeconds(std::int64_t seconds);
std::int64_t unixSecondsFromFileTime(const FILETIME& time);

} // namespace orvane::platform::mapi
