#pragma once

#include "orvane/jni/adapters/JavaAdapter.h"

#include <jni.h>

namespace vestrel {
class BaseError;
}

namespace orvane {

// The Java exception (com.vestrel.OrvaneException) of one native error, with
// its package, id, message, severity, parameters and, one exception per
// link, the chain of previous errors as source exceptions.
class JOrvaneException : public JavaAdapter {
public:
    explicit JOrvaneException(vestrel::BaseError* error);

protected:
    void init() override;

private:
    jmethodID constructorId = nullptr;
    jmethodID setSeverityId = nullptr;
    jmethodID setParamListId = nullptr;
    jmethodID setSourceExceptionId = nullptr;

    void fromError(vestrel::BaseError* error);
    jint javaSeverity(int severity);
};

// A new local reference to the Java exception of error, for the caller to
// throw. Throws a vestrel::BaseError* when the exception cannot be built
// (for instance when the class is missing).
jthrowable toJavaException(vestrel::BaseError* error);

// Throws error into Java on env as its OrvaneException. When that exception
// cannot be built, a java.lang.RuntimeException with the error's message is
// thrown instead, so Java always sees a failure. A Java exception already
// pending is left as it is: it tells more than anything built after it.
void throwToJava(JNIEnv* env, vestrel::BaseError* error);

} // namespace orvane
