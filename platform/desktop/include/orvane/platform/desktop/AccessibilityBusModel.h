#pragma once

// The accessibility bus as an in-memory model: tests show a dialog's
// widgets on it, change them as a person would, and take the dialog off.

#include "orvane/platform/desktop/AccessibilityBus.h"

#include <map>
#include <mutex>

namespace orvane::platform::desktop {

class AccessibilityBusModel : public AccessibilityBus {
public:
    // Shows the process's dialog of that title with these widgets, or
    // changes what it shows.
    void show(std::uint32_t process, const std::u16string& title, DialogWidgets widgets);
    // The dialog is gone from the bus; a dialog found before reads nothing.
    void remove(std::uint32_t process, const std::u16string& title);
    // How often dialogs were looked for or read.
    int finds() const;
    int reads() const;

    std::unique_ptr<AccessibleDialog> findDialog(std::uint32_t process,
                                                 std::u16string_view title) override;

private:
    struct Shown {
        std::optional<DialogWidgets> widgets;
    };
    class Dialog;
    using Key = std::pair<std::uint32_t, std::u16string>;

    mutable std::mutex mutex_;
    std::map<Key, std::shared_ptr<Shown>> dialogs_;
    int finds_ = 0;
    int reads_ = 0;
};

} // namespace orvane::platform::desktop
