#pragma once

#include "orvane/jni/javaenv/ThreadsafeJNIEnv.h"

#include <jni.h>
#include <utility>

namespace orvane {

// Deletes a local reference (null is fine); a failure is dropped, as there is
// nobody to tell.
void deleteLocalRef(jobject ref) noexcept;
void deleteGlobalRef(jobject ref) noexcept;
jobject newGlobalRef(jobject local);

// Deletes one local reference of the calling thread when it goes out of scope,
// through the library's Java environment.
template <typename T> class JavaLocalRef {
public:
    explicit JavaLocalRef(T ref = nullptr) : ref_(ref) {}
    JavaLocalRef(const JavaLocalRef&) = delete;
    JavaLocalRef& operator=(const JavaLocalRef&) = delete;
    ~JavaLocalRef() { deleteLocalRef(ref_); }

    T get() const { return ref_; }
    T release() { return std::exchange(ref_, nullptr); }

private:
    T ref_;
};

// Holds one global reference and deletes it when it goes out of scope.
template <typename T> class JavaGlobalRef {
public:
    JavaGlobalRef() = default;
    JavaGlobalRef(const JavaGlobalRef&) = delete;
    JavaGlobalRef& operator=(const JavaGlobalRef&) = delete;
    ~JavaGlobalRef() { deleteGlobalRef(ref_); }

    // Takes a global reference to local (and keeps the local one).
    void hold(jobject local);
    T get() const { return ref_; }

private:
    T ref_ = nullptr;
};

template <typename T> void JavaGlobalRef<T>::hold(jobject local) {
    deleteGlobalRef(std::exchange(ref_, nullptr));
    ref_ = static_cast<T>(newGlobalRef(local));
}

} // namespace orvane
