#include "orvane/bridge/JStringCache.h"

#include "orvane/jni/adapters/JavaLocalRef.h"
#include "vestrel/BaseError.h"

namespace orvane {

JStringCache::JStringCache() {
    JStringCache::init();
    holdNewObject(env().NewObject(javaClass, methodId("<init>", "()V")));
}

JStringCache::~JStringCache() {
    try {
        if (javaObject != nullptr) {
            clear();
        }
    } catch (vestrel::BaseError*) {
        // The error belongs to the calling thread's release pool, if any.
    }
}

void JStringCache::init() {
    lookUpClass("com/vestrel/orvane/vovavarozi/StringCache");
    getValueId = methodId("getValue", "(Ljava/lang/String;)Lcom/vestrel/orvane/nouns/BaseNoun;");
    insertValueId =
        methodId("insertValue", "(Ljava/lang/String;Lcom/vestrel/orvane/nouns/BaseNoun;)V");
    checkSizeId = methodId("checkSize", "()V");
    clearId = methodId("clear", "()V");
}

std::unique_ptr<JBaseNoun> JStringCache::getValue(jstring key) {
    JavaLocalRef<jobject> noun(env().CallObjectMethod(javaObject, getValueId, key));
    if (noun.get() == nullptr) {
        return nullptr;
    }
    return std::make_unique<JBaseNoun>(WrapObject{noun.get()});
}

void JStringCache::insertValue(jstring key, const JBaseNoun& noun) {
    env().CallVoidMethod(javaObject, insertValueId, key, noun.getObject());
}

void JStringCache::checkSize() {
    env().CallVoidMethod(javaObject, checkSizeId);
}

void JStringCache::clear() {
    env().CallVoidMethod(javaObject, clearId);
}

} // namespace orvane
