#include "orvane/jni/adapters/JniErrors.h"

#include "orvane/jni/adapters/JValues.h"
#include "orvane/jni/adapters/JavaLocalRef.h"
#include "vestrel/LocalizedError.h"

namespace orvane {
namespace {

vestrel::BaseError* jniError(const char16_t* id, const char16_t* text) {
    auto* error = new vestrel::LocalizedError(kJniPackage, id);
    error->setDefaultText(text);
    error->setSeverity(vestrel::kSeverityImplement);
    return error;
}

bool isInstance(jobject object, const char* className) {
    auto& env = JavaAdapter::env();
    JavaLocalRef<jclass> type(env.FindClass(className));
    return env.IsInstanceOf(object, type.get()) == JNI_TRUE;
}

} // namespace

vestrel::BaseError* makeAdapterNotInitializedError() {
    return jniError(u"JNI_Adapter_object_not_initialized",
                    u"JNI adapter object was not initialized.");
}

vestrel::BaseError* makeUnexpectedReturnValueError() {
    return jniError(u"JNI_unexpected_return_value", u"Unexpected return value from JNI method.");
}

vestrel::BaseError* makeInvalidPropertyError() {
    return new vestrel::BaseError(kJniProxyPackage, u"Invalid Property");
}

vestrel::BaseError* toPropertyValue(jobject object, vestrel::PropertyValue& value) {
    auto& env = JavaAdapter::env();
    if (object == nullptr) {
        value.setNone();
        return nullptr;
    }
    if (isInstance(object, "java/lang/String")) {
        auto text = static_cast<jstring>(object);
        const jchar* chars = env.GetStringChars(text, nullptr);
        std::u16string result(reinterpret_cast<const char16_t*>(chars),
                              static_cast<std::size_t>(env.GetStringLength(text)));
        env.ReleaseStringChars(text, chars);
        value.setString(std::move(result));
    } else if (isInstance(object, "java/lang/Integer")) {
        value.setInt64(JInteger(WrapObject{object}).intValue());
    } else if (isInstance(object, "java/lang/Long")) {
        value.setInt64(JLong(WrapObject{object}).longValue());
    } else if (isInstance(object, "java/lang/Double")) {
        value.setDouble(JDouble(WrapObject{object}).doubleValue());
    } else if (isInstance(object, "java/lang/Boolean")) {
        value.setBool(JBoolean(WrapObject{object}).booleanValue());
    } else if (isInstance(object, "java/util/Date")) {
        value.setDate(JDate(WrapObject{object}).toDateTime());
    } else {
        return makeInvalidPropertyError();
    }
    return nullptr;
}

vestrel::BaseError* toJavaValue(const vestrel::PropertyValue& value, jobject& object) {
    auto& env = JavaAdapter::env();
    object = nullptr;
    auto handOut = [&](const JavaAdapter& made) { object = env.NewLocalRef(made.getObject()); };
    switch (value.getKind()) {
    case vestrel::PropertyValue::kBool:
        handOut(JBoolean(value.getBool()));
        break;
    case vestrel::PropertyValue::kInt64:
        handOut(JLong(value.getInt64()));
        break;
    case vestrel::PropertyValue::kDouble:
        handOut(JDouble(value.getDouble()));
        break;
    case vestrel::PropertyValue::kString: {
        std::u16string text = value.getString();
        object = env.NewString(reinterpret_cast<const jchar*>(text.data()),
                               static_cast<jsize>(text.size()));
        break;
    }
    case vestrel::PropertyValue::kDate:
        handOut(JDate(value.getDate()));
        break;
    default:
        return makeInvalidPropertyError();
    }
    return nullptr;
}

} // namespace orvane
