#pragma once

// Late-bound automation: the objects that office programs and the shell
// offer to other programs, asked for properties by name or by dispatch id.
// Linux has no such programs, so the system asks these interfaces and tests
// (or a program run without them) answer through scripted objects.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace orvane::platform::automation {

// An automation call that failed (the program raised an error, or the
// object has no such property).
class AutomationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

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

// The running programs that registered an object under a program id.
class ActiveObjects {
public:
    virtual ~ActiveObjects() = default;
    // The registered object, or null when none is (a failed attempt).
    virtual ObjectRef activeObject(std::u16string_view progId) = 0;
};

// A value's text, number or object; throws AutomationError for another kind.
std::u16string textOf(const AutomationValue& value);
std::int64_t numberOf(const AutomationValue& value);
// Null for nothing; throws AutomationError for a text or number.
ObjectRef objectOf(const AutomationValue& value);

// An object whose answers are set beforehand (and may be changed while
// another thread asks).
class ScriptedObject : public AutomationObject {
public:
    ScriptedObject& set(std::u16string property, AutomationValue value);
    ScriptedObject& set(std::int32_t dispatchId, AutomationValue value);
    // Asking for the property raises an error.
    ScriptedObject& fail(std::u16string property);
    ScriptedObject& fail(std::int32_t dispatchId);
    ScriptedObject& add(AutomationValue item);
    ScriptedObject& implement(std::u16string interfaceName);

    AutomationValue get(std::u16string_view property) override;
    AutomationValue get(std::int32_t dispatchId) override;
    AutomationValue item(std::int64_t index) override;
    bool supports(std::u16string_view interfaceName) const override;

    // How many property gets were made.
    int calls() const;

private:
    mutable std::mutex mutex_;
    std::map<std::u16string, AutomationValue, std::less<>> named_;
    std::map<std::int32_t, AutomationValue> numbered_;
    std::set<std::u16string, std::less<>> failingNamed_;
    std::set<std::int32_t> failingNumbered_;
    std::vector<AutomationValue> items_;
    std::set<std::u16string, std::less<>> interfaces_;
    int calls_ = 0;
};

// Running objects by program id; one may register only after a number of
// failed attempts (a program that has not yet registered itself).
class ScriptedActiveObjects : public ActiveObjects {
public:
    void registerObject(std::u16string progId, ObjectRef object, int failedAttemptsFirst = 0);
    void revoke(std::u16string_view progId);
    ObjectRef activeObject(std::u16string_view progId) override;
    // Attempts made for the program id so far.
    int attempts(std::u16string_view progId) const;

private:
    mutable std::mutex mutex_;
    struct Entry {
        ObjectRef object;
        int failuresLeft = 0;
    };
    std::map<std::u16string, Entry, std::less<>> entries_;
    std::map<std::u16string, int, std::less<>> attempts_;
};

} // namespace orvane::platform::automation
