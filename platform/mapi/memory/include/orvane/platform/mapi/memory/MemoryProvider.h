#pragma once

// A mail system held in memory, built by the test that uses it: profiles,
// stores, folder trees, messages with recipients and attachments (by value,
// embedded, OLE), an address book and status rows. Any named call can be
// made to fail through faults(), and store notifications are raised on
// demand on the calling thread. Entry identifiers are given out
// automatically; a test may replace one by setting PR_ENTRYID itself.

#include "orvane/platform/mapi/FaultInjector.h"
#include "orvane/platform/mapi/IMAPISession.h"
#include "orvane/platform/mapi/IProfAdmin.h"
#include "orvane/platform/mapi/Mapi.h"
#include "orvane/platform/mapi/memory/MemoryAddressBook.h"
#include "orvane/platform/mapi/memory/MemoryProfile.h"

#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace orvane::platform::mapi::memory {

class MemoryProvider : public Provider, public std::enable_shared_from_this<MemoryProvider> {
public:
    MemoryProvider();
    ~MemoryProvider() override;

    MemoryProfile& addProfile(const std::string& name, bool isDefault = false);
    MemoryAddressBook& addressBook() { return *addressBook_; }
    const std::shared_ptr<FaultInjector>& faults() const { return faults_; }
    // Guards the mail data against a test that changes it while a reader
    // on another thread looks at it.
    std::recursive_mutex& dataLock() { return lock_; }

    HRESULT initialize() override;
    HRESULT logon(const std::string& profile, ULONG flags, IMAPISession** session) override;
    HRESULT adminProfiles(IProfAdmin** admin) override;

    Bytes newEntryId(char kind);

private:
    std::recursive_mutex lock_;
    std::shared_ptr<FaultInjector> faults_;
    std::deque<std::shared_ptr<MemoryProfile>> profiles_;
    std::string defaultProfile_;
    std::shared_ptr<MemoryAddressBook> addressBook_;
    ULONG nextId_ = 1;
};

} // namespace orvane::platform::mapi::memory
