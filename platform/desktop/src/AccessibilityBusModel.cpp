#include "orvane/platform/desktop/AccessibilityBusModel.h"

namespace orvane::platform::desktop {

class AccessibilityBusModel::Dialog : public AccessibleDialog {
public:
    Dialog(AccessibilityBusModel& bus, std::shared_ptr<Shown> shown)
        : bus_(bus), shown_(std::move(shown)) {}

    std::optional<DialogWidgets> read() override {
        std::lock_guard lock(bus_.mutex_);
        ++bus_.reads_;
        return shown_->widgets;
    }

private:
    AccessibilityBusModel& bus_;
    std::shared_ptr<Shown> shown_;
};

void AccessibilityBusModel::show(std::uint32_t process, const std::u16string& title,
                                 DialogWidgets widgets) {
    std::lock_guard lock(mutex_);
    auto& shown = dialogs_[Key(process, title)];
    if (!shown) {
        shown = std::make_shared<Shown>();
    }
    shown->widgets = std::move(widgets);
}

void AccessibilityBusModel::remove(std::uint32_t process, const std::u16string& title) {
    std::lock_guard lock(mutex_);
    const auto it = dialogs_.find(Key(process, title));
    if (it != dialogs_.end()) {
        it->second->widgets.reset();
        dialogs_.erase(it);
    }
}

int AccessibilityBusModel::finds() const {
    std::lock_guard lock(mutex_);
    return finds_;
}

int AccessibilityBusModel::reads() const {
    std::lock_guard lock(mutex_);
    return reads_;
}

std::unique_ptr<AccessibleDialog> AccessibilityBusModel::findDialog(std::uint32_t process,
                                                                    std::u16string_view title) {
    std::lock_guard lock(mutex_);
    ++finds_;
    const auto it = dialogs_.find(Key(process, std::u16string(title)));
    if (it == dialogs_.end()) {
        return nullptr;
    }
    return std::make_unique<Dialog>(*this, it->second);
}

} // namespace orvane::platform::desktop
