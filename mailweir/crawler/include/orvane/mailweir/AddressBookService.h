#pragma once

// Finds the address-book entry of a correspondent from a display name and
// an e-mail address, and shows the mail system's details of an entry.
// Reports result codes only: any negative code means "no entry".

#include "orvane/mailweir/MapiPropertyHelpers.h"

#include <orvane/platform/mapi/IMAPIContainer.h>
#include <orvane/platform/mapi/IMAPISession.h>
#include <string>

namespace orvane {

// An entry identifier in a MAPIAllocateBuffer'ed buffer of its own.
struct EntryIdBuffer {
    mapi::ULONG cb = 0;
    mapi::BYTE* lpb = nullptr;

    EntryIdBuffer() = default;
    ~EntryIdBuffer() { mapi::MAPIFreeBuffer(lpb); }
    EntryIdBuffer(const EntryIdBuffer&) = delete;
    EntryIdBuffer& operator=(const EntryIdBuffer&) = delete;

    // Frees the held bytes, then copies the identifier.
    mapi::HRESULT assign(mapi::ULONG count, const mapi::BYTE* bytes);
};

class AddressBookService {
public:
    explicit AddressBookService(mapi::IMAPISession* session) : session_(session) {}
    virtual ~AddressBookService() = default;

    // The entry the name resolves to when its addresses include address,
    // else the first entry of the mail client's contact folders that the
    // name and address match; MAPI_E_NOT_FOUND when there is none.
    mapi::HRESULT findEntryId(const std::u16string& name, const std::u16string& address,
                              EntryIdBuffer& out);
    // The entry shown to the user; a failure that its result alone does not
    // explain says why in why, as the session tells it, else why is empty.
    mapi::HRESULT showDetails(const EntryIdBuffer& entryId, std::u16string& why);

private:
    mapi::HRESULT resolvePath(const std::string& name, const std::string& address,
                              EntryIdBuffer& out);
    mapi::HRESULT searchPath(const std::string& name, const std::string& address,
                             EntryIdBuffer& out);
    mapi::HRESULT searchContainer(mapi::IMAPIContainer* container, const std::string& name,
                                  const std::string& address, EntryIdBuffer& out);
    bool addressMatches(const mapi::SBinary& entryId, const std::string& address);

    mapi::IMAPISession* session_; // borrowed
};

} // namespace orvane
