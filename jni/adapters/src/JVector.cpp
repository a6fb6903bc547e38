#include "orvane/jni/adapters/JVector.h"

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

} // namespace orvane
