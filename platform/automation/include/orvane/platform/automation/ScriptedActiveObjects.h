#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <orvane/platform/automation/ActiveObjects.h>
#include <orvane/platform/automation/AutomationObject.h>
#include <string>
#include <string_view>

namespace orvane::platform::automation {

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
