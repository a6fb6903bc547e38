#pragma once

#include <orvane/platform/automation/AutomationObject.h>
#include <string_view>

namespace orvane::platform::automation {

// The running programs that registered an object under a program id.
class ActiveObjects {
public:
    virtual ~ActiveObjects() = default;
    // The registered object, or null when none is (a failed attempt).
    virtual ObjectRef activeObject(std::u16string_view progId) = 0;
};

} // namespace orvane::platform::automation
