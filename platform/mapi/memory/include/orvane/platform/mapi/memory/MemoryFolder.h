#pragma once

// A folder of the in-memory mail system: its subfolders and messages.

#include "orvane/platform/mapi/PropertyBag.h"
#include "orvane/platform/mapi/memory/MemoryMessage.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace orvane::platform::mapi::memory {

class MemoryStore;

class MemoryFolder {
public:
    PropertyBag& props() { return props_; }
    Bytes entryId() const { return props_.binary(PR_ENTRYID); }
    std::string name() const { return props_.text(PR_DISPLAY_NAME_A); }

    MemoryFolder& addFolder(const std::string& name,
                            const std::string& containerClass = "IPF.Note");
    // A message of class "IPM.Note" with the subject, delivered and created
    // at the given Unix time.
    MemoryMessage& addMessage(const std::string& subject, std::int64_t time = 1000000000);
    // Takes the message out of this folder; answers false when it is not here.
    bool removeMessage(const Bytes& entryId);

    const std::deque<std::shared_ptr<MemoryFolder>>& folders() const { return folders_; }
    const std::deque<std::shared_ptr<MemoryMessage>>& messages() const { return messages_; }

private:
    friend class MemoryStore;
    friend class MemoryProvider;
    MemoryFolder(MemoryStore* store, const Bytes& parentId);

    MemoryStore* store_;
    PropertyBag props_;
    std::deque<std::shared_ptr<MemoryFolder>> folders_;
    std::deque<std::shared_ptr<MemoryMessage>> messages_;
};

} // namespace orvane::platform::mapi::memory
