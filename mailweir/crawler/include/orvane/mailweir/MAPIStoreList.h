#pragma once

// The message stores of the logged-on session.

#include "orvane/mailweir/MAPIMessageStore.h"

#include <orvane/platform/mapi/MapiTypes.h>
#include <string>
#include <vector>
#include <vestrel/BaseError.h>
#include <vestrel/Ref.h>

namespace orvane {

class MAPIStoreList {
public:
    MAPIStoreList() = default;
    ~MAPIStoreList() { clear(); }
    MAPIStoreList(const MAPIStoreList&) = delete;
    MAPIStoreList& operator=(const MAPIStoreList&) = delete;

    vestrel::BaseError* build(bool online);
    vestrel::BaseError* addStore(const std::u16string& name, const platform::mapi::SRow& row,
                                 bool online);
    vestrel::BaseError* reopen(bool online);
    void clear();

    const std::vector<MAPIMessageStore*>& allStores() const { return allStores_; }
    // The stores whose last open succeeded, the one holding the receive
    // folder first.
    const std::vector<MAPIMessageStore*>& openStores() const { return openStores_; }
    // Why the first store of the last build or reopen that is not available
    // failed (MAPIMessageStore::isUnavailable); null when there is none.
    vestrel::BaseError* firstOpenFailure() const { return unopened_.get(); }

private:
    // Puts an opened store into openStores, or warns about a failed one;
    // a failed open's MAPIError is swallowed, any other error returned.
    vestrel::BaseError* admit(MAPIMessageStore& store, vestrel::BaseError* openError);

    std::vector<MAPIMessageStore*> allStores_;
    std::vector<MAPIMessageStore*> openStores_;
    vestrel::Ref<vestrel::BaseError> unopened_;
};

} // namespace orvane
