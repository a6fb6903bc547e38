// Feeds arbitrary bytes to the Maildir provider's vCard reader and builds
// the address book from what it found, as a profile's address book file is
// read.

#include "VCardBook.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvane::platform::mapi::maildir;
    std::vector<VCardContact> contacts =
        parseVCards(std::string(reinterpret_cast<const char*>(data), size));
    for (const VCardContact& contact : contacts) {
        // Cards without an address are left out.
        if (contact.addresses.empty()) {
            __builtin_trap();
        }
    }
    addressBookFromContacts(contacts);
    return 0;
}
