#include "orvane/bridge/StatusSender.h"

#include "orvane/bridge/JStatus.h"
#include "orvane/jni/JavaLocalRef.h"

#include <algorithm>

namespace orvane {

std::int32_t sendStatus(jobject agent, std::u16string_view taskId, std::u16string_view label,
                        std::u16string_view name, std::uint32_t maxCount, std::int32_t curCount,
                        std::int32_t elapsed, std::int32_t remaining, bool hasRemaining) {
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
    JOutlookAgentStatus status;
    status.setAgentUrl(url.get());
    status.setTaskId(taskId);
    status.setMaxItemCount(
        static_cast<std::int32_t>(std::max(maxCount, static_cast<std::uint32_t>(curCount))));
    status.setCurItemCount(curCount);
    status.setItemLabel(label);
    status.setItemName(name);
    status.setElapsedTime(elapsed);
    if (hasRemaining) {
        status.setTimeRemaining(remaining);
    }
    return env.CallIntMethod(agent, updateStatus, status.getObject());
}

} // namespace orvane
