#include "orvane/jni/adapters/JHashMap.h"

#include "orvane/jni/adapters/JSet.h"
#include "orvane/jni/adapters/JavaLocalRef.h"

#include <string>

namespace orvane {

JHashMap::JHashMap(WrapObject wrapped) {
    JHashMap::init();
    holdObject(wrapped.object);
}

void JHashMap::init() {
    lookUpClass("java/util/HashMap");
    keySetId = methodId("keySet", "()Ljava/util/Set;");
    getId = methodId("get", "(Ljava/lang/Object;)Ljava/lang/Object;");
}

std::unique_ptr<JSet> JHashMap::keySet() {
    JavaLocalRef<jobject> set(env().CallObjectMethod(javaObject, keySetId));
    if (set.get() == nullptr) {
        return nullptr;
    }
    return std::make_unique<JSet>(WrapObject{set.get()});
}

jobject JHashMap::get(jobject key) {
    return env().CallObjectMethod(javaObject, getId, key);
}

jobject JHashMap::get(std::string_view key) {
    std::string terminated(key);
    JavaLocalRef<jstring> javaKey(env().NewStringUTF(terminated.c_str()));
    return get(javaKey.get());
}

} // namespace orvane
