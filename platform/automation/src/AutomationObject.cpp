#include "orvane/platform/automation/AutomationObject.h"

#include "orvane/platform/automation/AutomationError.h"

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

} // namespace orvane::platform::automation
