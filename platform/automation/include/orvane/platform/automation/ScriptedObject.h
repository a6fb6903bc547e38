#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <orvane/platform/automation/AutomationObject.h>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::platform::automation {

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

} // namespace orvane::platform::automation
