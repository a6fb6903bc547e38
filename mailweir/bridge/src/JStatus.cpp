#include "orvane/bridge/JStatus.h"

#include "orvane/jni/adapters/JavaLocalRef.h"

namespace orvane {

JStatus::JStatus() {
    JStatus::init();
    holdNewObject(env().NewObject(javaClass, methodId("<init>", "()V")));
}

jclass JStatus::findJavaClass() {
    return env().FindClass("com/vestrel/agent/Status");
}

void JStatus::init() {
    // Virtual, but while the JStatus part is being built this is JStatus's own.
    JavaLocalRef<jclass> local(findJavaClass());
    javaClass = static_cast<jclass>(env().NewGlobalRef(local.get()));
    auto both = [&](Property& p, const char* setter, const char* setterSig, const char* getter,
                    const char* getterSig) {
        p.setter = methodId(setter, setterSig);
        p.getter = methodId(getter, getterSig);
    };
    both(agentUrl_, "setAgentUrl", "(Ljava/lang/String;)V", "getAgentUrl", "()Ljava/lang/String;");
    both(taskId_, "setTaskId", "(Ljava/lang/String;)V", "getTaskId", "()Ljava/lang/String;");
    both(taskName_, "setTaskName", "(Ljava/lang/String;)V", "getTaskName", "()Ljava/lang/String;");
    both(maxItemCount_, "setMaxItemCount", "(I)V", "getMaxItemCount", "()Ljava/lang/Integer;");
    both(curItemCount_, "setCurItemCount", "(I)V", "getCurItemCount", "()Ljava/lang/Integer;");
    both(timeRemaining_, "setTimeRemaining", "(J)V", "getTimeRemaining", "()Ljava/lang/Long;");
    both(elapsedTime_, "setElapsedTime", "(J)V", "getElapsedTime", "()Ljava/lang/Long;");
    both(itemLabel_, "setItemLabel", "(Ljava/lang/String;)V", "getItemLabel",
         "()Ljava/lang/String;");
    both(itemName_, "setItemName", "(Ljava/lang/String;)V", "getItemName", "()Ljava/lang/String;");
    both(cancelable_, "setCancelable", "(Z)V", "getCancelable", "()Ljava/lang/Boolean;");
    both(startTime_, "setStartTime", "(Ljava/util/Date;)V", "getStartTime", "()Ljava/util/Date;");
}

void JStatus::setAgentUrl(jstring url) {
    env().CallVoidMethod(javaObject, agentUrl_.setter, url);
}
void JStatus::setTaskId(jstring id) {
    env().CallVoidMethod(javaObject, taskId_.setter, id);
}
void JStatus::setTaskName(jstring name) {
    env().CallVoidMethod(javaObject, taskName_.setter, name);
}
void JStatus::setItemLabel(jstring label) {
    env().CallVoidMethod(javaObject, itemLabel_.setter, label);
}
void JStatus::setItemName(jstring name) {
    env().CallVoidMethod(javaObject, itemName_.setter, name);
}
void JStatus::setMaxItemCount(std::int32_t count) {
    env().CallVoidMethod(javaObject, maxItemCount_.setter, static_cast<jint>(count));
}
void JStatus::setCurItemCount(std::int32_t count) {
    env().CallVoidMethod(javaObject, curItemCount_.setter, static_cast<jint>(count));
}
void JStatus::setTimeRemaining(std::int64_t seconds) {
    env().CallVoidMethod(javaObject, timeRemaining_.setter, static_cast<jlong>(seconds));
}
void JStatus::setElapsedTime(std::int64_t seconds) {
    env().CallVoidMethod(javaObject, elapsedTime_.setter, static_cast<jlong>(seconds));
}
void JStatus::setCancelable(bool cancelable) {
    env().CallVoidMethod(javaObject, cancelable_.setter,
                         static_cast<jboolean>(cancelable ? JNI_TRUE : JNI_FALSE));
}

void JStatus::setText(jmethodID setter, std::u16string_view text) {
    JavaLocalRef<jstring> value(env().NewString(reinterpret_cast<const jchar*>(text.data()),
                                                static_cast<jsize>(text.size())));
    env().CallVoidMethod(javaObject, setter, value.get());
}

void JStatus::setTaskId(std::u16string_view id) {
    setText(taskId_.setter, id);
}
void JStatus::setTaskName(std::u16string_view name) {
    setText(taskName_.setter, name);
}
void JStatus::setItemLabel(std::u16string_view label) {
    setText(itemLabel_.setter, label);
}
void JStatus::setItemName(std::u16string_view name) {
    setText(itemName_.setter, name);
}

} // namespace orvane
