#include "orvane/jni/adapters/JHashtable.h"

#include "orvane/jni/adapters/JValues.h"
#include "orvane/jni/adapters/JavaLocalRef.h"
#include "vestrel/TextEncoding.h"

namespace orvane {

JHashtable::JHashtable() {
    JHashtable::init();
    holdNewObject(env().NewObject(javaClass, methodId("<init>", "()V")));
}

JHashtable::JHashtable(const vestrel::ValueList& values) : JHashtable() {
    putAll(values);
}

void JHashtable::init() {
    lookUpClass("java/util/Hashtable");
    putId = methodId("put", "(Ljava/lang/Object;Ljava/lang/Object;)Ljava/lang/Object;");
}

void JHashtable::putObject(std::string_view key, jobject value) {
    std::string terminated(key);
    JavaLocalRef<jstring> javaKey(env().NewStringUTF(terminated.c_str()));
    JavaLocalRef<jobject> previous(env().CallObjectMethod(javaObject, putId, javaKey.get(), value));
}

void JHashtable::put(std::string_view key, bool value) {
    JBoolean boxed(value);
    putObject(key, boxed.getObject());
}

void JHashtable::put(std::string_view key, std::int64_t value) {
    JLong boxed(value);
    putObject(key, boxed.getObject());
}

void JHashtable::put(std::string_view key, double value) {
    JDouble boxed(value);
    putObject(key, boxed.getObject());
}

void JHashtable::put(std::string_view key, const std::u16string& value) {
    JavaLocalRef<jstring> text(env().NewString(reinterpret_cast<const jchar*>(value.data()),
                                               static_cast<jsize>(value.size())));
    putObject(key, text.get());
}

void JHashtable::put(std::string_view key, const vestrel::DateTime& value) {
    JDate boxed(value);
    putObject(key, boxed.getObject());
}

void JHashtable::putAll(const vestrel::ValueList& values) {
    for (const auto& value : values) {
        std::string key = vestrel::toNarrow(value.getName(), vestrel::kEncodingAscii);
        switch (value.getKind()) {
        case vestrel::PropertyValue::kBool:
            put(key, value.getBool());
            break;
        case vestrel::PropertyValue::kInt64:
            put(key, value.getInt64());
            break;
        case vestrel::PropertyValue::kDouble:
            put(key, value.getDouble());
            break;
        case vestrel::PropertyValue::kString:
            put(key, value.getString());
            break;
        case vestrel::PropertyValue::kDate:
            put(key, value.getDate());
            break;
        default:
            break;
        }
    }
}

} // namespace orvane
