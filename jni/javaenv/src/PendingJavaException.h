#pragma once

#include <jni.h>

namespace vestrel {
class BaseError;
}

namespace orvane::jni {

// Takes the Java exception pending on env, clears it and answers it as a new
// error: an OrvaneException keeps its package, id, default text and severity;
// any other throwable (also when the OrvaneException class can't be found)
// becomes "JNI_generic_Java_exception_caught" with its message. Null when
// nothing is pending. Leaves nothing pending behind it.
vestrel::BaseError* takePendingJavaException(JNIEnv* env);

} // namespace orvane::jni
