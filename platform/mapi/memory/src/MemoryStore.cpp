#include "orvane/platform/mapi/memory/MemoryStore.h"

#include "Engine.h"
#include "orvane/platform/mapi/memory/MemoryProvider.h"

#include <memory>
#include <mutex>
#include <vector>

namespace orvane::platform::mapi::memory {

MemoryStore::MemoryStore(MemoryProvider* provider, const std::string& name) : provider_(provider) {
    props_.set(PR_ENTRYID, provider->newEntryId('S'))
        .set(PR_DISPLAY_NAME_A, name)
        .set(PR_MDB_PROVIDER, Bytes{'O', 'R', 'V', 'M', 'E', 'M'})
        .set(PR_OBJECT_TYPE, LONG{MAPI_STORE});
    root_ = std::shared_ptr<MemoryFolder>(new MemoryFolder(this, Bytes{}));
    root_->props_.set(PR_DISPLAY_NAME_A, std::string());
    top_ = &root_->addFolder("Top of Information Store", "");
    props_.set(PR_IPM_SUBTREE_ENTRYID, top_->entryId());
}

void MemoryStore::setReceiveFolder(MemoryFolder& folder) {
    std::lock_guard guard(provider_->dataLock());
    receiveFolder_ = folder.entryId();
}

void MemoryStore::setSentItems(MemoryFolder& folder) {
    std::lock_guard guard(provider_->dataLock());
    props_.set(PR_IPM_SENTMAIL_ENTRYID, folder.entryId());
}

void MemoryStore::setWastebasket(MemoryFolder& folder) {
    std::lock_guard guard(provider_->dataLock());
    props_.set(PR_IPM_WASTEBASKET_ENTRYID, folder.entryId());
}

void MemoryStore::notify(ULONG eventType, ULONG objectType, const Bytes& entryId,
                         const Bytes& parentId, const Bytes& oldId, const Bytes& oldParentId) {
    std::vector<IMAPIAdviseSink*> sinks;
    {
        std::lock_guard guard(provider_->dataLock());
        for (const auto& [number, connection] : connections_) {
            bool wanted = (connection.mask & eventType) != 0;
            bool inScope = connection.entryId.empty() || connection.entryId == parentId ||
                           connection.entryId == entryId;
            if (wanted && inScope) {
                connection.sink->AddRef();
                sinks.push_back(connection.sink);
            }
        }
    }
    engine::ObjectNotice notice{eventType, objectType, entryId, parentId, oldId, oldParentId};
    NOTIFICATION notification = notice.notification();
    for (IMAPIAdviseSink* sink : sinks) {
        sink->OnNotify(1, &notification);
        sink->Release();
    }
}

int MemoryStore::adviseCount() const {
    std::lock_guard guard(provider_->dataLock());
    return static_cast<int>(connections_.size());
}

} // namespace orvane::platform::mapi::memory
