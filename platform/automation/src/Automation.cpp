#include "orvane/platform/automation/Automation.h"

namespace orvane::platform::automation {

std::u16string textOf(const AutomationValue& value) {
    if (const auto* text = std::get_if<std::u16string>(&value)) {
        return *text;
    }
    throw AutomationError("the value is not a text");
}

std::int64_t numberOf(const AutomationValue& value) {
    if (const auto* number = std::get_if<std::int64_t>(&value)) {
        return *number;
    }
    throw AutomationError("the value is not a number");
}

ObjectRef objectOf(const AutomationValue& value) {
    if (std::holds_alternative<std::monostate>(value)) {
        return nullptr;
    }
    if (const auto* object = std::get_if<ObjectRef>(&value)) {
        return *object;
    }
    throw AutomationError("the value is not an object");
}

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

namespace orvane::platform::automation {

int ScriptedObject::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

} // namespace orvane::platform::automation
