#pragma once

#include "Engine.h"
#include "orvane/platform/mapi/memory/MemoryAddressBook.h"

namespace orvane::platform::mapi::memory {

// Serves an address book kept in memory (also the Maildir provider's,
// built from a vCard file).
std::shared_ptr<engine::AddressBookBackend>
makeAddressBookBackend(std::shared_ptr<MemoryAddressBook> book);

} // namespace orvane::platform::mapi::memory
