#include "orvane/jni/adapters/JOrvaneException.h"

#include "orvane/jni/adapters/JHashtable.h"
#include "orvane/jni/adapters/JavaLocalRef.h"
#include "vestrel/BaseError.h"
#include "vestrel/TextEncoding.h"

#include <array>
#include <string>

namespace orvane {
namespace {

JavaLocalRef<jstring> asciiString(const std::u16string& text) {
    std::string narrow = vestrel::toNarrow(text, vestrel::kEncodingAscii);
    return JavaLocalRef<jstring>(JavaAdapter::env().NewStringUTF(narrow.c_str()));
}

} // namespace

JOrvaneException::JOrvaneException(vestrel::BaseError* error) {
    fromError(error);
}

void JOrvaneException::init() {
    lookUpClass("com/vestrel/OrvaneException");
    constructorId = methodId("<init>", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V");
    setSeverityId = methodId("setSeverity", "(I)V");
    setParamListId = methodId("setParamList", "(Ljava/util/Hashtable;)V");
    setSourceExceptionId = methodId("setSourceException", "(Ljava/lang/Exception;)V");
}

jint JOrvaneException::javaSeverity(int severity) {
    static constexpr std::array<const char*, 6> kFields = {
        "kSeverity_None",  "kSeverity_Inform", "kSeverity_Warn",
        "kSeverity_Error", "kSeverity_Fatal",  "kSeverity_Implement"};
    // A severity off the scale is reported as a plain error.
    if (severity < 0 || severity >= static_cast<int>(kFields.size())) {
        severity = vestrel::kSeverityError;
    }
    jfieldID field = env().GetStaticFieldID(javaClass, kFields[severity], "I");
    return env().GetStaticIntField(javaClass, field);
}

void JOrvaneException::fromError(vestrel::BaseError* error) {
    JOrvaneException::init();
    auto message = asciiString(error->getMessageWithSolution());
    auto package = asciiString(error->getPackage());
    auto id = asciiString(error->getId());
    vestrel::ValueList parameters = error->getParameters();
    JHashtable table(parameters);
    jint severity = javaSeverity(error->getSeverity());
    holdNewObject(
        env().NewObject(javaClass, constructorId, package.get(), id.get(), message.get()));
    env().CallVoidMethod(javaObject, setSeverityId, severity);
    env().CallVoidMethod(javaObject, setParamListId, table.getObject());
    if (vestrel::BaseError* previous = error->getPreviousError()) {
        JOrvaneException source(previous);
        env().CallVoidMethod(javaObject, setSourceExceptionId, source.getObject());
    }
}

jthrowable toJavaException(vestrel::BaseError* error) {
    JOrvaneException exception(error);
    return static_cast<jthrowable>(JavaAdapter::env().NewLocalRef(exception.getObject()));
}

void throwToJava(JNIEnv* env, vestrel::BaseError* error) {
    if (env->ExceptionCheck()) {
        return;
    }
    jthrowable exception = nullptr;
    try {
        exception = toJavaException(error);
    } catch (vestrel::BaseError*) {
        // Java gets the error's own text below; why the exception could not
        // be built tells the Java caller nothing it could act on.
    }
    if (exception != nullptr) {
        // From here on an exception is pending, which the wrappers would take
        // for a failure of their own call: only the raw environment is used.
        env->Throw(exception);
        env->DeleteLocalRef(exception);
        return;
    }
    std::string message =
        vestrel::toNarrow(error->getMessageWithSolution(), vestrel::kEncodingAscii);
    jclass fallback = env->FindClass("java/lang/RuntimeException");
    if (fallback != nullptr) {
        env->ThrowNew(fallback, message.c_str());
        env->DeleteLocalRef(fallback);
    }
}

} // namespace orvane
