#pragma once

// A profile of the in-memory mail system: its stores and status rows.

#include "orvane/platform/mapi/PropertyBag.h"
#include "orvane/platform/mapi/memory/MemoryStore.h"

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orvane::platform::mapi::memory {

class MemoryProvider;

class MemoryProfile {
public:
    const std::string& name() const { return name_; }
    MemoryStore& addStore(const std::string& displayName);
    // A row of the session's status table.
    PropertyBag& addStatusRow(const std::string& displayName, ULONG resourceType, ULONG statusCode);
    const std::deque<std::shared_ptr<MemoryStore>>& stores() const { return stores_; }
    const std::vector<PropertyBag>& statusRows() const { return statusRows_; }

private:
    friend class MemoryProvider;
    MemoryProfile(MemoryProvider* provider, std::string name)
        : provider_(provider), name_(std::move(name)) {}

    MemoryProvider* provider_;
    std::string name_;
    std::deque<std::shared_ptr<MemoryStore>> stores_;
    std::vector<PropertyBag> statusRows_;
};

} // namespace orvane::platform::mapi::memory
