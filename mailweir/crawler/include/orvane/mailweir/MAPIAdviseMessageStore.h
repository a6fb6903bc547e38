#pragma once

// The advise sink of one message store: it records the noun URL of every
// message created in, deleted from or moved within the store, and hands
// them out when drained. Recording runs on the mail system's notification
// thread; draining, clearing and registering run on Java threads under the
// crawl's global lock. A URL recorded while a drain runs is kept for the
// next drain.

#include "orvane/mailweir/MAPINotification.h"

#include <mutex>
#include <orvane/platform/mapi/IMsgStore.h>
#include <set>
#include <string>
#include <vector>
#include <vestrel/BaseError.h>

namespace orvane {

class MAPIAdviseMessageStore : public MAPINotification {
public:
    // Copies the identifier; the store interface is borrowed.
    MAPIAdviseMessageStore(platform::mapi::ULONG cbStoreEntryId,
                           const platform::mapi::BYTE* storeEntryId,
                           platform::mapi::IMsgStore* store);

    vestrel::BaseError* registerNotifications();
    vestrel::BaseError* advise();
    void unadvise();
    void drainCache(std::vector<std::u16string>& urls);
    void clearCache();

    const std::vector<platform::mapi::BYTE>& storeEntryId() const { return storeEntryId_; }
    bool isRegistered() const { return registered_; }

protected:
    void onObjectCreated(platform::mapi::OBJECT_NOTIFICATION* notification) override;
    void onObjectDeleted(platform::mapi::OBJECT_NOTIFICATION* notification) override;
    void onObjectMoved(platform::mapi::OBJECT_NOTIFICATION* notification) override;

private:
    void onObjectChanged(const platform::mapi::OBJECT_NOTIFICATION& notification);
    // The message's own PR_ENTRYID when it still opens, else the
    // identifier as the notification gave it.
    std::u16string entryIdText(platform::mapi::ULONG cb, const platform::mapi::BYTE* entryId);

    std::vector<platform::mapi::BYTE> storeEntryId_;
    platform::mapi::IMsgStore* store_;
    platform::mapi::ULONG connection_ = 0;
    bool advised_ = false;
    bool registered_ = false;

    // The Part's session-wide named event is replaced by state of this
    // sink: no other process can flip it, and the main cache is never
    // read and written at once.
    std::mutex recordLock_;
    bool draining_ = false;
    std::set<std::u16string> mainCache_;
    std::set<std::u16string> pendingCache_;
    std::mutex drainLock_;
};

// Orders store identifiers: the shorter first, then the first differing
// byte (unsigned).
struct EntryIdLess {
    bool operator()(const std::vector<platform::mapi::BYTE>& a,
                    const std::vector<platform::mapi::BYTE>& b) const {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    }
};

} // namespace orvane
