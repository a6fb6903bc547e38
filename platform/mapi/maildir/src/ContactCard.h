#pragma once

#include "orvane/platform/mapi/MapiTypes.h"

#include <string>

namespace orvane::platform::mapi::maildir {

// Shows a person's card as this desktop shows cards: a private copy named
// "contact.vcf" handed to xdg-open, which starts the program the desktop
// has for text/vcard, and is waited for as every item handed to the
// desktop is. S_OK once that started; without xdg-open E_FILE_NOT_FOUND,
// without a program for cards E_NO_ASSOCIATION; any other failure
// MAPI_E_CALL_FAILED, with what the user is told of it in why (the program
// that is missing or failed, named from its desktop entry).
HRESULT showContactCard(const std::string& card, std::string& why);

} // namespace orvane::platform::mapi::maildir
