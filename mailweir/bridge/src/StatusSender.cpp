#include "orvane/bridge/StatusSender.h"

#include "orvane/bridge/JOutlookAgentStatus.h"
#include "orvane/jni/adapters/JavaLocalRef.h"

#include <algorithm>

namespace orvane {

namespace {

std::int32_t clamped(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace

std::int32_t sendStatus(jobject agent, const CrawlStatus& record) {
    auto& env = JavaAdapter::env();
    JavaLocalRef<jclass> type(env.GetObjectClass(agent));
    jmethodID getAgentUrl = env.GetMethodID(type.get(), "getAgentUrl", "()Ljava/lang/String;");
    if (getAgentUrl == nullptr) {
        return -1;
    }
    JavaLocalRef<jstring> url(static_cast<jstring>(env.CallObjectMethod(agent, getAgentUrl)));
    jmethodID updateStatus =
        env.GetMethodID(type.get(), "updateStatus", "(Lcom/vestrel/agent/Status;)I");
    if (updateStatus == nullptr) {
        return -1;
    }
    const auto maximum = static_cast<std::uint32_t>(record.maximum);
    const std::int32_t current = clamped(record.current);
    JOutlookAgentStatus status;
    status.setAgentUrl(url.get());
    status.setTaskId(record.task);
    status.setMaxItemCount(
        static_cast<std::int32_t>(std::max(maximum, static_cast<std::uint32_t>(current))));
    status.setCurItemCount(current);
    status.setItemLabel(record.itemLabel);
    status.setItemName(record.itemName);
    status.setElapsedTime(clamped(record.elapsedSeconds));
    if (record.timeRemainingSeconds >= 0) {
        status.setTimeRemaining(clamped(record.timeRemainingSeconds));
    }
    return env.CallIntMethod(agent, updateStatus, status.getObject());
}

} // namespace orvane
