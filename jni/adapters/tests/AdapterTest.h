#pragma once

#include "orvane/jni/ThreadsafeJNIEnv.h"
#include "orvane/jnitesting/JvmTest.h"

namespace orvane {

// Adapters call Java through Brewhall, which the service class loads.
class AdapterTest : public jnitesting::JvmTest {
protected:
    void SetUp() override {
        JvmTest::SetUp();
        auto brewhall = findClass("com/vestrel/orvane/Brewhall");
        jmethodID load = env()->GetStaticMethodID(brewhall.get(), "load", "()V");
        ASSERT_FALSE(failedCall("GetStaticMethodID"));
        env()->CallStaticVoidMethod(brewhall.get(), load);
        ASSERT_FALSE(failedCall("Brewhall.load"));
        ASSERT_NE(ThreadsafeJNIEnv::sJavaVM, nullptr);
    }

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
