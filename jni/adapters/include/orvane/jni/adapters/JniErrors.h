#pragma once

// The errors the Java bridge raises itself, and the conversions between Java
// values and native named values.

#include "vestrel/BaseError.h"
#include "vestrel/PropertyValue.h"

#include <jni.h>

namespace orvane {

inline constexpr const char16_t* kJniPackage = u"com.vestrel.orvane.JNI";
inline constexpr const char16_t* kJniProxyPackage = u"com.vestrel.orvane.VovavAroziJNIProxy";

// "JNI_Adapter_object_not_initialized": the server's interface object is
// missing. Severity 5, autoreleased.
vestrel::BaseError* makeAdapterNotInitializedError();
// "JNI_unexpected_return_value": a Java method answered null where an object
// was needed. Severity 5, autoreleased.
vestrel::BaseError* makeUnexpectedReturnValueError();
// "Invalid Property": a value that has no form on the other side.
vestrel::BaseError* makeInvalidPropertyError();

// A Java String, Integer, Long, Double, Boolean or Date into value (kind
// string, int64, int64, double, bool or date); null gives kind none. Any
// other class leaves value as it was and answers "Invalid Property".
vestrel::BaseError* toPropertyValue(jobject object, vestrel::PropertyValue& value);

// A new local reference (the caller's) to a Boolean, Long, Double, String or
// Date; kind none or an unknown kind answers "Invalid Property" and null.
vestrel::BaseError* toJavaValue(const vestrel::PropertyValue& value, jobject& object);

} // namespace orvane
