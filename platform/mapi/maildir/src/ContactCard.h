#pragma once

#include "orvane/platform/mapi/MapiTypes.h"

#include <string>

namespace orvane::platform::mapi::maildir {

// Shows a person's card as this desktop shows cards: a private copy named
// "contact.vcf" handed to xdg-open, which starts the program the desktop
// has for text/vcard. S_OK once that started; without xdg-open
// E_FILE_NOT_FOUND, without a program for cards E_NO_ASSOCIATION; other
// failures MAPI_E_CALL_FAILED.
HRESULT showContactCard(const std::string& card);

} // namespace orvane::platform::mapi::maildir
