#pragma once

#include "orvane/jnitesting/EmbeddedJvm.h"
#include "orvane/jnitesting/LocalRef.h"

#include <gtest/gtest.h>
#include <jni.h>
#include <string>
#include <vector>

namespace orvane::jnitesting {

// Fixture of every test that runs Java code: a test fails when the VM printed
// a JNI warning during it or when it leaves a Java exception pending.
class JvmTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    JNIEnv* env() const { return EmbeddedJvm::instance().env(); }

    // A class by its slash-separated name; fails the test when it is missing.
    LocalRef<jclass> findClass(const char* name);
    // A new object of the class through its no-argument constructor.
    LocalRef<jobject> newObject(const char* className);
    LocalRef<jstring> javaString(const std::string& utf8);
    LocalRef<jstring> javaString(const std::u16string& text);
    std::u16string text(jstring value);

    // Takes the pending Java exception (clearing it): null when none is pending.
    LocalRef<jthrowable> takeException();
    // After a JNI call that may throw: fails the test and clears the exception
    // when one is pending; true then.
    bool failedCall(const std::string& what);
    // The class name of a throwable, dotted ("java.lang.RuntimeException").
    std::string className(jobject object);

    // Reads fields and calls methods of a test double by name and signature.
    jmethodID methodOf(jobject object, const char* name, const char* signature);
    template <typename... Args>
    jint callInt(jobject object, const char* name, const char* signature, Args... args) {
        jmethodID method = methodOf(object, name, signature);
        if (method == nullptr) {
            return 0;
        }
        jint result = env()->CallIntMethod(object, method, args...);
        failedCall(name);
        return result;
    }
    // Calls a void method; answers the exception it threw (cleared), if any.
    template <typename... Args>
    LocalRef<jthrowable> callVoid(jobject object, const char* name, const char* signature,
                                  Args... args) {
        jmethodID method = methodOf(object, name, signature);
        if (method == nullptr) {
            return {};
        }
        env()->CallVoidMethod(object, method, args...);
        return takeException();
    }
    LocalRef<jobject> callObject(jobject object, const char* name, const char* signature);
    jint intField(jobject object, const char* name);
    void setIntField(jobject object, const char* name, jint value);
    jint staticIntField(const char* className, const char* name);
    // Calls a static method without arguments; false (and a test failure)
    // when it is missing or throws.
    bool callStaticVoid(const char* className, const char* name);

    // The elements of a java.util.List of Strings.
    std::vector<std::u16string> stringList(jobject list);

private:
    std::size_t outputMark_ = 0;
};

} // namespace orvane::jnitesting
