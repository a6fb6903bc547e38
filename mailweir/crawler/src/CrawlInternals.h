#pragma once

// What the crawler's parts share inside the library.

#include "orvane/mailweir/MAPISessionManager.h"

#include <orvane/platform/mapi/IMAPISession.h>
#include <orvane/platform/mapi/MapiTypes.h>
#include <string>

namespace orvane {
class CrawlerProxy;
}

namespace orvane::detail {

// The server interface when one was made; never makes one.
CrawlerProxy* existingProxy();

// The current session, borrowed, or null.
inline platform::mapi::IMAPISession* currentSession() {
    platform::mapi::IMAPISession* session = nullptr;
    MAPISessionManager::getSession(session);
    return session;
}

// Whether the row's column carries exactly this property.
inline bool holds(const platform::mapi::SRow* row, platform::mapi::ULONG column,
                  platform::mapi::ULONG tag) {
    return row != nullptr && column < row->cValues && row->lpProps[column].ulPropTag == tag;
}

// The rows of a message's recipient or attachment table to read: at most limit of count;
// when some are left out, the log says how many, of which message (by its entry
// identifier: log lines never carry mail text).
platform::mapi::ULONG keptRows(platform::mapi::ULONG count, platform::mapi::ULONG limit,
                               const char* what, const std::u16string& messageIdHex);

// Cuts a text of the message that is longer than a header value may be
// (MAPIMessage::kMaxHeaderValue UTF-16 units, never inside a surrogate pair);
// the log says which text of which message.
void boundHeaderValue(std::u16string& text, const char* what, const std::u16string& messageIdHex);

} // namespace orvane::detail
