#include "orvane/platform/automation/ScriptedActiveObjects.h"

namespace orvane::platform::automation {

void ScriptedActiveObjects::registerObject(std::u16string progId, ObjectRef object,
                                           int failedAttemptsFirst) {
    std::lock_guard lock(mutex_);
    entries_[std::move(progId)] = Entry{std::move(object), failedAttemptsFirst};
}

void ScriptedActiveObjects::revoke(std::u16string_view progId) {
    std::lock_guard lock(mutex_);
    if (const auto it = entries_.find(progId); it != entries_.end()) {
        entries_.erase(it);
    }
}

ObjectRef ScriptedActiveObjects::activeObject(std::u16string_view progId) {
    std::lock_guard lock(mutex_);
    ++attempts_[std::u16string(progId)];
    const auto it = entries_.find(progId);
    if (it == entries_.end()) {
        return nullptr;
    }
    if (it->second.failuresLeft > 0) {
        --it->second.failuresLeft;
        return nullptr;
    }
    return it->second.object;
}

int ScriptedActiveObjects::attempts(std::u16string_view progId) const {
    std::lock_guard lock(mutex_);
    const auto it = attempts_.find(progId);
    return it == attempts_.end() ? 0 : it->second;
}

} // namespace orvane::platform::automation
