#pragma once

#include "orvane/jnitesting/BrewhallTest.h"
#include "vestrel/ReleasePool.h"

#include <string>
#include <vector>

namespace orvane {

// Tests of the bridge: Java calls go through Brewhall's ThreadsafeJNIEnv,
// the errors of a test go to its release pool.
class BridgeTest : public jnitesting::BrewhallTest {
protected:
    jnitesting::LocalRef<jobject> callStatic(const char* className, const char* name,
                                             const char* signature) {
        auto type = findClass(className);
        jmethodID method = env()->GetStaticMethodID(type.get(), name, signature);
        if (failedCall(name) || method == nullptr) {
            return {};
        }
        jnitesting::LocalRef<jobject> result(env(),
                                             env()->CallStaticObjectMethod(type.get(), method));
        failedCall(name);
        return result;
    }

    std::u16string stringOf(jobject object, const char* getter) {
        auto value = callObject(object, getter, "()Ljava/lang/String;");
        return text(static_cast<jstring>(value.get()));
    }

    // The Java toString of an object; "null" for none.
    std::u16string shown(jobject object) {
        if (object == nullptr) {
            return u"null";
        }
        auto value = callObject(object, "toString", "()Ljava/lang/String;");
        return text(static_cast<jstring>(value.get()));
    }

    // A boxed getter's value as text ("null" when unset).
    std::u16string boxed(jobject object, const char* getter, const char* signature) {
        auto value = callObject(object, getter, signature);
        return shown(value.get());
    }

    // The log lines the logging double kept, and a fresh start.
    std::vector<std::u16string> logLines() {
        auto lines = callStatic("org/apache/log4j/Category", "lines", "()Ljava/util/List;");
        return stringList(lines.get());
    }
    void clearLog() { callStaticVoid("org/apache/log4j/Category", "clear"); }

    vestrel::ReleasePool pool;
};

} // namespace orvane
