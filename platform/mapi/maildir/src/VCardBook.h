#pragma once

#include "orvane/platform/mapi/memory/MemoryAddressBook.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orvane::platform::mapi::maildir {

struct VCardContact {
    std::string name;
    std::vector<std::string> addresses; // the preferred one first
    std::string card;                   // the card itself, its lines unfolded
};

// The address book of a vCard file and each entry's card.
struct VCardBook {
    std::shared_ptr<memory::MemoryAddressBook> book;
    std::map<Bytes, std::string> cards; // by the entry's PR_ENTRYID
};

// The contacts of vCard text (versions 2.1 to 4.0): each card's formatted
// name (or its structured name), e-mail addresses and text. Cards without an
// address are left out; the text is read within fixed bounds.
std::vector<VCardContact> parseVCards(const std::string& text);

// An address book with one contacts container (display type
// DT_NOT_SPECIFIC) that lists each contact as "Name (address)".
VCardBook addressBookFromContacts(const std::vector<VCardContact>& contacts);

} // namespace orvane::platform::mapi::maildir
