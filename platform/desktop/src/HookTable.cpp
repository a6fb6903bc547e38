#include "orvane/platform/desktop/HookTable.h"

namespace orvane::platform::desktop {

void HookTable::attach(std::uint32_t process, DesktopHooks* hooks) {
    {
        std::lock_guard lock(mutex_);
        hooks_[process] = hooks;
    }
    hooks->processAttached();
}

void HookTable::detach(std::uint32_t process) {
    DesktopHooks* hooks = nullptr;
    {
        std::lock_guard lock(mutex_);
        const auto it = hooks_.find(process);
        if (it == hooks_.end()) {
            return;
        }
        hooks = it->second;
        hooks_.erase(it);
    }
    hooks->processDetached();
}

DesktopHooks* HookTable::find(std::uint32_t process) const {
    std::lock_guard lock(mutex_);
    const auto it = hooks_.find(process);
    return it == hooks_.end() ? nullptr : it->second;
}

} // namespace orvane::platform::desktop
