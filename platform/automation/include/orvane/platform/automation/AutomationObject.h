#pragma once

// Late-bound automation: the objects that office programs and the shell
// offer to other programs, asked for properties by name or by dispatch id.
// Linux has no such programs, so the system asks these interfaces and tests
// (or a program run without them) answer through scripted objects.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace orvane::platform::automation {

class AutomationObject;
using ObjectRef = std::shared_ptr<AutomationObject>;
// Nothing, a text, a number or an object.
using AutomationValue = std::variant<std::monostate, std::u16string, std::int64_t, ObjectRef>;

class AutomationObject {
public:
    virtual ~AutomationObject() = default;
    // A property get; throws AutomationError.
    virtual AutomationValue get(std::u16string_view property) = 0;
    virtual AutomationValue get(std::int32_t dispatchId) = 0;
    // An element of a collection; throws AutomationError.
    virtual AutomationValue item(std::int64_t index) = 0;
    // Whether the object answers for the interface of that name.
    virtual bool supports(std::u16string_view interfaceName) const = 0;
};

// A value's text, number or object; throws AutomationError for another kind.
std::u16string textOf(const AutomationValue& value);
std::int64_t numberOf(const AutomationValue& value);
// Null for nothing; throws AutomationError for a text or number.
ObjectRef objectOf(const AutomationValue& value);

} // namespace orvane::platform::automation
