#pragma once

// The hooks attached for each process, as every desktop keeps them: a
// process's hooks hear of their attachment and detachment, and the desktop
// looks them up to report the acts on that process's windows.

#include "orvane/platform/desktop/Desktop.h"
#include "orvane/platform/desktop/DesktopHooks.h"

#include <map>
#include <mutex>

namespace orvane::platform::desktop {

class HookTable {
public:
    // Holds the hooks for the process, in place of any held before, and
    // tells them. They are told outside the table's lock, so they may read
    // the desktop, and attach or detach, while they run.
    void attach(std::uint32_t process, DesktopHooks* hooks);
    // Drops the process's hooks and tells them; nothing when none are held.
    void detach(std::uint32_t process);
    // The process's hooks, or null.
    DesktopHooks* find(std::uint32_t process) const;

private:
    mutable std::mutex mutex_;
    std::map<std::uint32_t, DesktopHooks*> hooks_;
};

} // namespace orvane::platform::desktop
