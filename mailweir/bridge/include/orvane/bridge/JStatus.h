#pragma once

// Task progress reported to the data server as com.vestrel.agent.Status
// objects.

#include "orvane/jni/adapters/JavaAdapter.h"

#include <cstdint>
#include <string_view>

namespace orvane {

// A new Status object. The class is found through findJavaClass while the
// JStatus part is being built, so every status adapter, whichever subclass,
// holds a com.vestrel.agent.Status: that is the class the receiving Java
// methods take.
class JStatus : public JavaAdapter {
public:
    JStatus();

    void setAgentUrl(jstring url);
    void setTaskId(jstring id);
    void setTaskName(jstring name);
    void setItemLabel(jstring label);
    void setItemName(jstring name);
    void setMaxItemCount(std::int32_t count);
    void setCurItemCount(std::int32_t count);
    void setTimeRemaining(std::int64_t seconds);
    void setElapsedTime(std::int64_t seconds);
    void setCancelable(bool cancelable);

    // Text setters from native text.
    void setTaskId(std::u16string_view id);
    void setTaskName(std::u16string_view name);
    void setItemLabel(std::u16string_view label);
    void setItemName(std::u16string_view name);

protected:
    void init() override;
    virtual jclass findJavaClass();

private:
    void setText(jmethodID setter, std::u16string_view text);

    struct Property {
        jmethodID setter = nullptr;
        jmethodID getter = nullptr;
    };
    Property agentUrl_, taskId_, taskName_, maxItemCount_, curItemCount_, timeRemaining_,
        elapsedTime_, itemLabel_, itemName_, cancelable_, startTime_;
};

} // namespace orvane
