#pragma once

// Makes named calls of the mail-store objects fail with a chosen result
// code, so that every error path of a caller can be driven. A call is named
// "Interface::Method" ("IMAPITable::SetColumns", "IMsgStore::OpenEntry",
// "IMAPISession::OpenEntry", "IMAPIProp::GetProps" ...); an object is named
// by its label: a store or folder by its display name, a message by its
// subject, an attachment by its display name, a table by its kind and its
// owner's label ("contents:Inbox", "hierarchy:Inbox", "recipients:Hello",
// "attachments:Hello", "stores", "profiles", "status", "addressbook").
// Every call is also counted, so a test can see what its caller did.

#include "orvane/platform/mapi/MapiTypes.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::platform::mapi {

struct FaultRule {
    std::string call;
    HRESULT code = MAPI_E_CALL_FAILED;
    std::optional<std::string> object; // only calls on the object with this label
    std::optional<ULONG> columnCount;  // only SetColumns with this many columns
    std::optional<ULONG> propTag;      // only GetProps/OpenProperty naming this tag
    int skip = 0;                      // matching calls let through first
    int times = -1;                    // failures left; -1 for every call
};

// What a call tells the injector about itself.
struct CallSite {
    std::string_view call;
    std::string_view object;
    std::optional<ULONG> columnCount;
    const ULONG* propTags = nullptr;
    ULONG propTagCount = 0;
};

class FaultInjector {
public:
    void add(FaultRule rule);
    // Fails every matching call from now on.
    void fail(std::string call, HRESULT code, std::optional<std::string> object = std::nullopt);
    void clear();

    // S_OK, or the code of the first rule that fires.
    HRESULT check(const CallSite& site);

    int callCount(std::string_view call) const;
    int callCount(std::string_view call, std::string_view object) const;

private:
    mutable std::mutex mutex_;
    std::vector<FaultRule> rules_;
    std::map<std::pair<std::string, std::string>, int, std::less<>> calls_;
};

} // namespace orvane::platform::mapi
