#include "orvane/platform/mapi/memory/MemoryFolder.h"

#include "orvane/platform/mapi/Mapi.h"
#include "orvane/platform/mapi/memory/MemoryProvider.h"

#include <algorithm>
#include <memory>
#include <mutex>

namespace orvane::platform::mapi::memory {

MemoryFolder::MemoryFolder(MemoryStore* store, const Bytes& parentId) : store_(store) {
    props_.set(PR_ENTRYID, store->provider_->newEntryId('F'))
        .set(PR_PARENT_ENTRYID, parentId)
        .set(PR_STORE_ENTRYID, store->entryId())
        .set(PR_OBJECT_TYPE, LONG{MAPI_FOLDER});
}

MemoryFolder& MemoryFolder::addFolder(const std::string& name, const std::string& containerClass) {
    std::lock_guard guard(store_->provider_->dataLock());
    auto folder = std::shared_ptr<MemoryFolder>(new MemoryFolder(store_, entryId()));
    folder->props_.set(PR_DISPLAY_NAME_A, name);
    if (!containerClass.empty()) {
        folder->props_.set(PR_CONTAINER_CLASS_A, containerClass);
    }
    folders_.push_back(folder);
    return *folder;
}

MemoryMessage& MemoryFolder::addMessage(const std::string& subject, std::int64_t time) {
    std::lock_guard guard(store_->provider_->dataLock());
    auto message = std::make_shared<MemoryMessage>();
    Bytes id = store_->provider_->newEntryId('M');
    message->props_.set(PR_ENTRYID, id)
        .set(PR_RECORD_KEY, id)
        .set(PR_PARENT_ENTRYID, entryId())
        .set(PR_STORE_ENTRYID, store_->entryId())
        .set(PR_SUBJECT_A, subject)
        .set(PR_MESSAGE_CLASS_A, std::string("IPM.Note"))
        .set(PR_MESSAGE_FLAGS, LONG{0})
        .set(PR_HASATTACH, false)
        .set(PR_MESSAGE_DELIVERY_TIME, fileTimeFromUnixSeconds(time))
        .set(PR_CREATION_TIME, fileTimeFromUnixSeconds(time))
        .set(PR_OBJECT_TYPE, LONG{MAPI_MESSAGE});
    messages_.push_back(message);
    return *message;
}

bool MemoryFolder::removeMessage(const Bytes& id) {
    std::lock_guard guard(store_->provider_->dataLock());
    auto it = std::find_if(messages_.begin(), messages_.end(),
                           [&](const auto& m) { return m->entryId() == id; });
    if (it == messages_.end()) {
        return false;
    }
    messages_.erase(it);
    return true;
}

} // namespace orvane::platform::mapi::memory
