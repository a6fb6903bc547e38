#include "PendingJavaException.h"

#include "vestrel/BaseError.h"
#include "vestrel/TextEncoding.h"

#include <array>
#include <string>

namespace orvane::jni {
namespace {

constexpr char kOrvaneExceptionClass[] = "com/vestrel/OrvaneException";
constexpr char16_t kGenericPackage[] = u"com.vestrel.orvane.ThreadsafeJNIEnv";
constexpr char16_t kGenericId[] = u"JNI_generic_Java_exception_caught";

// A failed step of the conversion leaves its own exception pending; it is
// dropped, because the exception being converted is what the caller needs.
bool dropPending(JNIEnv* env) {
    if (!env->ExceptionCheck()) {
        return false;
    }
    env->ExceptionClear();
    return true;
}

// The Java string that method answers on object, as the VM's modified UTF-8
// widened byte by byte; empty for a null answer or any failure.
std::u16string callText(JNIEnv* env, jobject object, jclass type, const char* method) {
    jmethodID id = env->GetMethodID(type, method, "()Ljava/lang/String;");
    if (dropPending(env) || id == nullptr) {
        return {};
    }
    auto value = static_cast<jstring>(env->CallObjectMethod(object, id));
    if (dropPending(env) || value == nullptr) {
        return {};
    }
    std::u16string text;
    const char* chars = env->GetStringUTFChars(value, nullptr);
    if (chars != nullptr) {
        vestrel::assignCString(text, chars, vestrel::kEncodingAscii);
        env->ReleaseStringUTFChars(value, chars);
    }
    dropPending(env);
    env->DeleteLocalRef(value);
    return text;
}

// The native severity whose static field holds the Java severity; the
// constructor's default when none does.
vestrel::Severity nativeSeverity(JNIEnv* env, jclass type, jint javaSeverity) {
    static constexpr std::array<const char*, 6> kFields = {
        "kSeverity_None",  "kSeverity_Inform", "kSeverity_Warn",
        "kSeverity_Error", "kSeverity_Fatal",  "kSeverity_Implement"};
    for (std::size_t severity = 0; severity < kFields.size(); ++severity) {
        jfieldID field = env->GetStaticFieldID(type, kFields[severity], "I");
        if (dropPending(env) || field == nullptr) {
            continue;
        }
        jint value = env->GetStaticIntField(type, field);
        if (!dropPending(env) && value == javaSeverity) {
            return static_cast<vestrel::Severity>(severity);
        }
    }
    return vestrel::kSeverityError;
}

vestrel::BaseError* fromOrvaneException(JNIEnv* env, jthrowable thrown, jclass type) {
    auto* error = new vestrel::BaseError(callText(env, thrown, type, "getPackage"),
                                         callText(env, thrown, type, "getID"));
    error->setDefaultText(callText(env, thrown, type, "getDefaultString"));
    jmethodID getSeverity = env->GetMethodID(type, "getSeverity", "()I");
    if (dropPending(env) || getSeverity == nullptr) {
        return error;
    }
    jint severity = env->CallIntMethod(thrown, getSeverity);
    if (!dropPending(env)) {
        error->setSeverity(nativeSeverity(env, type, severity));
    }
    return error;
}

vestrel::BaseError* fromThrowable(JNIEnv* env, jthrowable thrown) {
    auto* error = new vestrel::BaseError(kGenericPackage, kGenericId);
    jclass throwable = env->FindClass("java/lang/Throwable");
    if (dropPending(env) || throwable == nullptr) {
        return error;
    }
    error->setDefaultText(callText(env, thrown, throwable, "getMessage"));
    env->DeleteLocalRef(throwable);
    return error;
}

} // namespace

vestrel::BaseError* takePendingJavaException(JNIEnv* env) {
    jthrowable thrown = env->ExceptionOccurred();
    if (thrown == nullptr) {
        return nullptr;
    }
    env->ExceptionClear();
    jclass orvaneException = env->FindClass(kOrvaneExceptionClass);
    dropPending(env);
    vestrel::BaseError* error = nullptr;
    if (orvaneException != nullptr && env->IsInstanceOf(thrown, orvaneException) == JNI_TRUE) {
        error = fromOrvaneException(env, thrown, orvaneException);
    } else {
        error = fromThrowable(env, thrown);
    }
    if (orvaneException != nullptr) {
        env->DeleteLocalRef(orvaneException);
    }
    env->DeleteLocalRef(thrown);
    return error;
}

} // namespace orvane::jni
