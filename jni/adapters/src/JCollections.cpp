#include "orvane/jni/adapters/JCollections.h"

#include "orvane/jni/adapters/JavaLocalRef.h"
#include "vestrel/TextEncoding.h"

namespace orvane {

JVector::JVector() {
    JVector::init();
    holdNewObject(env().NewObject(javaClass, methodId("<init>", "()V")));
}

JVector::JVector(WrapObject wrapped) {
    JVector::init();
    holdObject(wrapped.object);
}

void JVector::init() {
    lookUpClass("java/util/Vector");
    addElementId = methodId("addElement", "(Ljava/lang/Object;)V");
    elementAtId = methodId("elementAt", "(I)Ljava/lang/Object;");
    sizeId = methodId("size", "()I");
}

void JVector::addElement(const JavaAdapter& element) {
    addElement(element.getObject());
}

void JVector::addElement(jobject element) {
    env().CallVoidMethod(javaObject, addElementId, element);
}

std::int32_t JVector::size() {
    return env().CallIntMethod(javaObject, sizeId);
}

std::u16string JVector::stringAt(std::int32_t index) {
    JavaLocalRef<jobject> element(env().CallObjectMethod(javaObject, elementAtId, index));
    JavaLocalRef<jclass> stringClass(env().FindClass("java/lang/String"));
    if (element.get() == nullptr || !env().IsInstanceOf(element.get(), stringClass.get())) {
        return {};
    }
    auto text = static_cast<jstring>(element.get());
    const char* bytes = env().GetStringUTFChars(text, nullptr);
    std::u16string result;
    vestrel::assignCString(result, bytes, vestrel::kEncodingAscii);
    env().ReleaseStringUTFChars(text, bytes);
    return result;
}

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
