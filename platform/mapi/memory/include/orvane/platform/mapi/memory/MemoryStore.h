#pragma once

// A message store of the in-memory mail system, with its folder tree and
// the notifications advised on it.

#include "orvane/platform/mapi/IMAPIAdviseSink.h"
#include "orvane/platform/mapi/PropertyBag.h"
#include "orvane/platform/mapi/memory/MemoryFolder.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orvane::platform::mapi::memory {

class MemoryProvider;

class MemoryStore {
public:
    PropertyBag& props() { return props_; }
    Bytes entryId() const { return props_.binary(PR_ENTRYID); }

    // The store's root folder and, below it, the top of its mail folders
    // (PR_IPM_SUBTREE_ENTRYID).
    MemoryFolder& root() { return *root_; }
    MemoryFolder& topOfStore() { return *top_; }
    void setReceiveFolder(MemoryFolder& folder);
    void setSentItems(MemoryFolder& folder);
    void setWastebasket(MemoryFolder& folder);

    // Raises an object notification at every sink advised for it, on the
    // calling thread. A move names the old identifiers.
    void notify(ULONG eventType, ULONG objectType, const Bytes& entryId, const Bytes& parentId,
                const Bytes& oldId = {}, const Bytes& oldParentId = {});
    int adviseCount() const;

private:
    friend class MemoryProvider;
    friend class MemoryProfile;
    friend class MemoryFolder;
    friend class MemoryStoreBackend;
    MemoryStore(MemoryProvider* provider, const std::string& name);

    MemoryProvider* provider_;
    PropertyBag props_;
    std::shared_ptr<MemoryFolder> root_;
    MemoryFolder* top_ = nullptr;
    Bytes receiveFolder_;

    struct Connection {
        IMAPIAdviseSink* sink;
        ULONG mask;
        Bytes entryId;
    };
    std::vector<std::pair<ULONG, Connection>> connections_;
    ULONG nextConnection_ = 1;
};

} // namespace orvane::platform::mapi::memory
