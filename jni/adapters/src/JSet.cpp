#include "orvane/jni/adapters/JSet.h"

#include "orvane/jni/adapters/JIterator.h"
#include "orvane/jni/adapters/JavaLocalRef.h"

namespace orvane {

JSet::JSet(WrapObject wrapped) {
    JSet::init();
    holdObject(wrapped.object);
}

void JSet::init() {
    lookUpClass("java/util/Set");
    iteratorId = methodId("iterator", "()Ljava/util/Iterator;");
}

std::unique_ptr<JIterator> JSet::iterator() {
    JavaLocalRef<jobject> iterator(env().CallObjectMethod(javaObject, iteratorId));
    if (iterator.get() == nullptr) {
        return nullptr;
    }
    return std::make_unique<JIterator>(WrapObject{iterator.get()});
}

} // namespace orvane
