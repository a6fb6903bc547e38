#include "orvane/bridge/NativeSupport.h"

#include "vestrel/TextEncoding.h"

namespace orvane {

std::u16string argumentText(JNIEnv* env, jstring text) {
    if (text == nullptr) {
        return {};
    }
    const char* bytes = env->GetStringUTFChars(text, nullptr);
    if (bytes == nullptr) {
        throw JavaExceptionPending{};
    }
    std::u16string result;
    vestrel::assignCString(result, bytes, vestrel::kEncodingAscii);
    env->ReleaseStringUTFChars(text, bytes);
    return result;
}

std::u16string argumentCharacters(JNIEnv* env, jstring text) {
    if (text == nullptr) {
        return {};
    }
    std::u16string result(static_cast<std::size_t>(env->GetStringLength(text)), u'\0');
    env->GetStringRegion(text, 0, static_cast<jsize>(result.size()),
                         reinterpret_cast<jchar*>(result.data()));
    if (env->ExceptionCheck()) {
        throw JavaExceptionPending{};
    }
    return result;
}

jstring newJavaString(JNIEnv* env, std::u16string_view text) {
    jstring made = env->NewString(reinterpret_cast<const jchar*>(text.data()),
                                  static_cast<jsize>(text.size()));
    if (made == nullptr) {
        throw JavaExceptionPending{};
    }
    return made;
}

jobjectArray newStringArray(JNIEnv* env, jsize length) {
    jclass stringClass = env->FindClass("java/lang/String");
    if (stringClass == nullptr) {
        throw JavaExceptionPending{};
    }
    jobjectArray made = env->NewObjectArray(length, stringClass, nullptr);
    env->DeleteLocalRef(stringClass);
    if (made == nullptr) {
        throw JavaExceptionPending{};
    }
    return made;
}

} // namespace orvane
