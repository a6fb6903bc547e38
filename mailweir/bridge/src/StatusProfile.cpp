#include "orvane/bridge/StatusProfile.h"

#include <algorithm>
#include <cstdint>

namespace orvane {
namespace {

std::int64_t int64Of(const TaskStatus& record, std::u16string_view key) {
    const vestrel::PropertyValue& value = record.findConst(key);
    return value.getKind() == vestrel::PropertyValue::kInt64 ? value.getInt64() : -1;
}

} // namespace

void fillStatus(JStatus& status, jstring agentUrl, const TaskStatus& record,
                StatusProfile profile) {
    status.setAgentUrl(agentUrl);
    auto has = [&](const char16_t* key) { return record.contains(key); };
    auto taskId = [&] {
        if (has(u"TaskId")) {
            status.setTaskId(record.getTaskId());
        }
    };
    auto taskName = [&] {
        if (has(u"TaskName")) {
            status.setTaskName(record.getTaskName());
        }
    };
    auto itemLabel = [&] {
        if (has(u"ItemLabel")) {
            status.setItemLabel(record.getItemLabel());
        }
    };
    auto itemName = [&] {
        if (has(u"ItemName")) {
            status.setItemName(record.getItemName());
        }
    };
    auto elapsed = [&] {
        if (has(u"ElapsedTime")) {
            status.setElapsedTime(int64Of(record, u"ElapsedTime"));
        }
    };
    auto remaining = [&] {
        if (has(u"TimeRemaining")) {
            status.setTimeRemaining(record.getTimeRemaining());
        }
    };
    auto maxCount = [&] {
        if (has(u"MaxItemCount")) {
            status.setMaxItemCount(static_cast<std::int32_t>(record.getMaxItemCount()));
        }
    };
    auto curCount = [&](bool capped) {
        if (has(u"CurItemCount")) {
            std::int64_t current = record.getCurItemCount();
            if (capped) {
                current = std::min(current, record.getMaxItemCount());
            }
            status.setCurItemCount(static_cast<std::int32_t>(current));
        }
    };
    auto cancelable = [&] {
        if (has(u"Cancelable")) {
            status.setCancelable(record.isCancelable());
        }
    };
    switch (profile) {
    case StatusProfile::add:
        taskId(), taskName(), itemLabel(), itemName(), elapsed(), remaining(), maxCount(),
            curCount(false), cancelable();
        break;
    case StatusProfile::update:
        taskId(), taskName(), itemLabel(), maxCount(), curCount(true), itemName(), elapsed(),
            remaining(), cancelable();
        break;
    case StatusProfile::remove:
        taskId(), taskName();
        break;
    }
}

} // namespace orvane
