#pragma once

// The progress of one agent task as the server reports it: named values
// such as the task's name, how many items it will handle and has handled,
// and, when the task failed, its error. Missing or mistyped fields never
// fail: texts become empty, counts -1, the cancel flag false.

#include "vestrel/BaseError.h"
#include "vestrel/ValueList.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvane {

class TaskStatus : public vestrel::ValueList {
public:
    std::u16string getAgentUrl() const { return textOf(u"AgentUrl"); }
    std::u16string getTaskId() const { return textOf(u"TaskId"); }
    std::u16string getTaskName() const { return textOf(u"TaskName"); }
    std::u16string getItemLabel() const { return textOf(u"ItemLabel"); }
    std::u16string getItemName() const { return textOf(u"ItemName"); }
    std::int64_t getMaxItemCount() const { return countOf(u"MaxItemCount"); }
    std::int64_t getCurItemCount() const { return countOf(u"CurItemCount"); }
    std::int64_t getTimeRemaining() const { return countOf(u"TimeRemaining"); }
    bool isCancelable() const;
    // True when "ErrorId" is present, whatever its value.
    bool hasError() const { return contains(u"ErrorId"); }
    // A new error rebuilt from the error fields; a severity that is missing,
    // not an integer or outside 0 to 5 gives 5.
    vestrel::BaseError* getError() const;

private:
    std::u16string textOf(std::u16string_view key) const;
    std::int64_t countOf(std::u16string_view key) const;
};

// The statuses in the server's order.
class TaskStatusList {
public:
    void append(const TaskStatus& status) { statuses_.push_back(status); }
    void clear() { statuses_.clear(); }
    int count() const { return static_cast<int>(statuses_.size()); }
    // A bad index gives one shared empty status.
    const TaskStatus& at(int index) const;

private:
    std::vector<TaskStatus> statuses_;
};

} // namespace orvane
