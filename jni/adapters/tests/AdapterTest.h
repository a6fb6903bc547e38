#pragma once

#include "orvane/jnitesting/BrewhallTest.h"

namespace orvane {

// Adapters call Java through Brewhall's ThreadsafeJNIEnv.
class AdapterTest : public jnitesting::BrewhallTest {
protected:
    std::u16string textOf(jobject object, const char* getter) {
        auto value = callObject(object, getter, "()Ljava/lang/String;");
        return text(static_cast<jstring>(value.get()));
    }

    // The value of a Hashtable entry.
    jnitesting::LocalRef<jobject> entry(jobject table, const char* key) {
        auto name = javaString(std::string(key));
        jmethodID get = methodOf(table, "get", "(Ljava/lang/Object;)Ljava/lang/Object;");
        jnitesting::LocalRef<jobject> value(env(), env()->CallObjectMethod(table, get, name.get()));
        failedCall("Hashtable.get");
        return value;
    }

    std::u16string textOfObject(jobject object) { return textOf(object, "toString"); }
};

} // namespace orvane
