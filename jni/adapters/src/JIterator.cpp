#include "orvane/jni/adapters/JIterator.h"

namespace orvane {

JIterator::JIterator(WrapObject wrapped) {
    JIterator::init();
    holdObject(wrapped.object);
}

void JIterator::init() {
    lookUpClass("java/util/Iterator");
    hasNextId = methodId("hasNext", "()Z");
    nextId = methodId("next", "()Ljava/lang/Object;");
}

bool JIterator::hasNext() {
    return env().CallBooleanMethod(javaObject, hasNextId) == JNI_TRUE;
}

jobject JIterator::next() {
    return env().CallObjectMethod(javaObject, nextId);
}

} // namespace orvane
