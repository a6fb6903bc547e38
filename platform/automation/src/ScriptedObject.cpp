#include "orvane/platform/automation/ScriptedObject.h"

#include "orvane/platform/automation/AutomationError.h"

namespace orvane::platform::automation {

ScriptedObject& ScriptedObject::set(std::u16string property, AutomationValue value) {
    std::lock_guard lock(mutex_);
    named_[std::move(property)] = std::move(value);
    return *this;
}

ScriptedObject& ScriptedObject::set(std::int32_t dispatchId, AutomationValue value) {
    std::lock_guard lock(mutex_);
    numbered_[dispatchId] = std::move(value);
    return *this;
}

ScriptedObject& ScriptedObject::fail(std::u16string property) {
    std::lock_guard lock(mutex_);
    failingNamed_.insert(std::move(property));
    return *this;
}

ScriptedObject& ScriptedObject::fail(std::int32_t dispatchId) {
    std::lock_guard lock(mutex_);
    failingNumbered_.insert(dispatchId);
    return *this;
}

ScriptedObject& ScriptedObject::add(AutomationValue item) {
    std::lock_guard lock(mutex_);
    items_.push_back(std::move(item));
    return *this;
}

ScriptedObject& ScriptedObject::implement(std::u16string interfaceName) {
    std::lock_guard lock(mutex_);
    interfaces_.insert(std::move(interfaceName));
    return *this;
}

AutomationValue ScriptedObject::get(std::u16string_view property) {
    std::lock_guard lock(mutex_);
    ++calls_;
    if (failingNamed_.count(property) != 0) {
        throw AutomationError("the property raised an error");
    }
    const auto it = named_.find(property);
    if (it == named_.end()) {
        throw AutomationError("no such property");
    }
    return it->second;
}

AutomationValue ScriptedObject::get(std::int32_t dispatchId) {
    std::lock_guard lock(mutex_);
    ++calls_;
    if (failingNumbered_.count(dispatchId) != 0) {
        throw AutomationError("the property raised an error");
    }
    const auto it = numbered_.find(dispatchId);
    if (it == numbered_.end()) {
        throw AutomationError("no such dispatch id");
    }
    return it->second;
}

AutomationValue ScriptedObject::item(std::int64_t index) {
    std::lock_guard lock(mutex_);
    if (index < 0 || index >= static_cast<std::int64_t>(items_.size())) {
        throw AutomationError("no such item");
    }
    return items_[static_cast<std::size_t>(index)];
}

bool ScriptedObject::supports(std::u16string_view interfaceName) const {
    std::lock_guard lock(mutex_);
    return interfaces_.count(interfaceName) != 0;
}

int ScriptedObject::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

} // namespace orvane::platform::automation
