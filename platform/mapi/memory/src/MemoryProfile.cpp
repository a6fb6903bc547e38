#include "orvane/platform/mapi/memory/MemoryProfile.h"

#include "orvane/platform/mapi/memory/MemoryProvider.h"

#include <memory>
#include <mutex>

namespace orvane::platform::mapi::memory {

MemoryStore& MemoryProfile::addStore(const std::string& displayName) {
    std::lock_guard guard(provider_->dataLock());
    stores_.push_back(std::shared_ptr<MemoryStore>(new MemoryStore(provider_, displayName)));
    return *stores_.back();
}

PropertyBag& MemoryProfile::addStatusRow(const std::string& displayName, ULONG resourceType,
                                         ULONG statusCode) {
    std::lock_guard guard(provider_->dataLock());
    PropertyBag row;
    row.set(PR_DISPLAY_NAME_A, displayName)
        .set(PR_RESOURCE_TYPE, static_cast<LONG>(resourceType))
        .set(PR_OBJECT_TYPE, LONG{MAPI_STATUS})
        .set(PR_STATUS_CODE, static_cast<LONG>(statusCode));
    statusRows_.push_back(std::move(row));
    return statusRows_.back();
}

} // namespace orvane::platform::mapi::memory
