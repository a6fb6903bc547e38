#include "orvane/jni/adapters/JavaAdapter.h"

#include "vestrel/BaseError.h"

namespace orvane {

ThreadsafeJNIEnv& JavaAdapter::env() {
    static ThreadsafeJNIEnv instance;
    return instance;
}

JavaAdapter::~JavaAdapter() {
    // Releasing references fails only when the VM is gone; a destructor has
    // nobody to tell.
    try {
        if (javaClass != nullptr) {
            env().DeleteGlobalRef(javaClass);
        }
        if (javaObject != nullptr) {
            env().DeleteGlobalRef(javaObject);
        }
    } catch (vestrel::BaseError*) {
        // The error belongs to the release pools of Brewhall's thread, if any.
    }
    javaClass = nullptr;
    javaObject = nullptr;
}

void JavaAdapter::setObject(jobject object) {
    if (javaObject != nullptr) {
        env().DeleteGlobalRef(javaObject);
        javaObject = nullptr;
    }
    if (object != nullptr) {
        javaObject = env().NewGlobalRef(object);
    }
}

void JavaAdapter::lookUpClass(const char* name) {
    jclass local = env().FindClass(name);
    javaClass = static_cast<jclass>(env().NewGlobalRef(local));
    env().DeleteLocalRef(local);
}

jmethodID JavaAdapter::methodId(const char* name, const char* signature) {
    return env().GetMethodID(javaClass, name, signature);
}

void JavaAdapter::holdNewObject(jobject local) {
    javaObject = env().NewGlobalRef(local);
    env().DeleteLocalRef(local);
}

void JavaAdapter::holdObject(jobject object) {
    if (object != nullptr) {
        javaObject = env().NewGlobalRef(object);
    }
}

void deleteLocalRef(jobject ref) noexcept {
    if (ref == nullptr) {
        return;
    }
    try {
        JavaAdapter::env().DeleteLocalRef(ref);
    } catch (vestrel::BaseError*) {
        // The error belongs to the release pools of Brewhall's thread, if any.
    }
}

void deleteGlobalRef(jobject ref) noexcept {
    if (ref == nullptr) {
        return;
    }
    try {
        JavaAdapter::env().DeleteGlobalRef(ref);
    } catch (vestrel::BaseError*) {
        // The error belongs to the release pools of Brewhall's thread, if any.
    }
}

jobject newGlobalRef(jobject local) {
    return JavaAdapter::env().NewGlobalRef(local);
}

} // namespace orvane
