#pragma once

#include "orvane/jni/javaenv/ThreadsafeJNIEnv.h"

#include <jni.h>

namespace orvane {

// Constructor tags: an adapter that holds the given object (the caller keeps
// its own reference), or one that holds only its class and method ids.
struct WrapObject {
    jobject object;
};
struct ClassOnly {};

// A native stand-in for one Java class and at most one object of it, both
// held as global references so the adapter may be used on any thread. Every
// call goes through the library's ThreadsafeJNIEnv, so a Java exception comes
// back as a thrown vestrel::BaseError*.
class JavaAdapter {
public:
    virtual ~JavaAdapter();
    JavaAdapter(const JavaAdapter&) = delete;
    JavaAdapter& operator=(const JavaAdapter&) = delete;

    jobject getObject() const { return javaObject; }
    jclass getClass() const { return javaClass; }
    // Drops the current object and holds the given one instead.
    void setObject(jobject object);

    // The library's one Java environment.
    static ThreadsafeJNIEnv& env();

    // A class by name and a method of it, looked up once for as long as the
    // same VM runs and shared by every adapter of the library (a VM started
    // after another makes them be looked up again). The class is a global
    // reference the cache keeps: borrowed, never deleted by the caller.
    // Throw as the lookups do when the class or method is missing.
    static jclass sharedClass(const char* name);
    static jmethodID sharedMethodId(const char* className, const char* name, const char* signature);
    static jmethodID sharedStaticMethodId(const char* className, const char* name,
                                          const char* signature);

protected:
    JavaAdapter() = default;

    // Looks the class and the method ids up; each adapter runs its own.
    virtual void init() = 0;

    // The class (a global reference of the adapter's own) and its methods,
    // from the shared cache.
    void lookUpClass(const char* name);
    jmethodID methodId(const char* name, const char* signature);
    // Takes a global reference to a new object made by the adapter and
    // deletes the local one.
    void holdNewObject(jobject local);
    // Takes a global reference to an object the caller keeps.
    void holdObject(jobject object);

    jclass javaClass = nullptr;
    jobject javaObject = nullptr;

private:
    // The name lookUpClass was given; without one methodId asks the VM.
    const char* className_ = nullptr;
};

} // namespace orvane
