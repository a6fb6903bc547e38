#pragma once

// New, deleted and moved mail of the crawled stores: one advise sink per
// store that holds a folder marked for crawling; a sync drains every sink
// and hands the message URLs to the data server in one call. Created, used
// and destroyed only under the crawl's global lock.

#include "orvane/mailweir/MAPIAdviseMessageStore.h"

#include <map>
#include <vestrel/BaseError.h>

namespace orvane {

class NewMailSync {
public:
    NewMailSync() = default;
    ~NewMailSync();
    NewMailSync(const NewMailSync&) = delete;
    NewMailSync& operator=(const NewMailSync&) = delete;

    vestrel::BaseError* registerStores();
    vestrel::BaseError* syncMail();
    void unregisterStores();
    void clearCache();

    bool isRegistered() const { return registered_; }
    std::size_t storeCount() const { return sinks_.size(); }

private:
    bool registered_ = false;
    // One reference held on each sink.
    std::map<std::vector<platform::mapi::BYTE>, MAPIAdviseMessageStore*, EntryIdLess> sinks_;
};

} // namespace orvane
