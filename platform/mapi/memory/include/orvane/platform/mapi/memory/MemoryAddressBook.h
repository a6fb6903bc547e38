#pragma once

#include "orvane/platform/mapi/PropertyBag.h"

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace orvane::platform::mapi::memory {

// An address book of containers holding directory entries.
class MemoryAddressBook {
public:
    struct Container {
        PropertyBag props;
        std::vector<std::shared_ptr<Container>> children;
        // Each entry's own values and the row its container lists it by.
        std::deque<std::pair<PropertyBag, PropertyBag>> entries;
    };

    MemoryAddressBook();
    Container& root() { return *root_; }
    Container& addContainer(Container& parent, const std::string& name, ULONG displayType);
    // A mail user with PR_EMAIL_ADDRESS_A address and the proxy addresses
    // given (each with its own "SMTP:"/"smtp:" prefix); listedAs is the
    // display name of its container row when it differs.
    PropertyBag& addUser(Container& container, const std::string& displayName,
                         const std::string& address, std::vector<std::string> proxyAddresses = {},
                         const std::string& listedAs = {});
    // The entry identifiers Details was asked to show, in order.
    std::vector<Bytes> shownDetails() const;

    // What the address book interface is served from. Readers take lock().
    std::mutex& lock() const { return lock_; }
    void recordDetails(const Bytes& entryId);

private:
    mutable std::mutex lock_;
    std::shared_ptr<Container> root_;
    std::vector<Bytes> shown_;
    ULONG nextId_ = 1;
};

} // namespace orvane::platform::mapi::memory
