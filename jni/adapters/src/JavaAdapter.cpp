#include "orvane/jni/adapters/JavaAdapter.h"

#include "orvane/jni/adapters/JavaLocalRef.h"
#include "vestrel/BaseError.h"

#include <mutex>
#include <string>
#include <unordered_map>

namespace orvane {
namespace {

// Every adapter of a kind needs the same class and methods, and a crawl
// makes several adapters for each message: a class found by name costs a
// walk through the class loaders each time. What is kept holds only for the
// VM it was found in.
struct TypeCache {
    std::mutex mutex;
    JavaVM* vm = nullptr;
    std::unordered_map<std::string, jclass> classes;
    std::unordered_map<std::string, jmethodID> methods;

    // The caller holds the mutex. A cache filled under another VM holds that
    // VM's references: forgotten, not deleted (that VM is gone). While no VM
    // is stored nothing can be looked up, and what is kept stays.
    void followVm() {
        JavaVM* current = ThreadsafeJNIEnv::sJavaVM.load();
        if (current != nullptr && current != vm) {
            classes.clear();
            methods.clear();
            vm = current;
        }
    }
};

TypeCache& typeCache() {
    // Never destroyed: adapters may outlive static destruction.
    static auto* const cache = new TypeCache();
    return *cache;
}

// The lookup runs outside the lock: finding a class may initialise it, and
// its initialiser may come back here.
// discard lets go of what a thread that lost a race to the same key found.
template <typename Value, typename Find, typename Discard>
Value cached(std::unordered_map<std::string, Value> TypeCache::*table, const std::string& key,
             Find&& find, Discard&& discard) {
    TypeCache& cache = typeCache();
    {
        std::lock_guard lock(cache.mutex);
        cache.followVm();
        if (auto found = (cache.*table).find(key); found != (cache.*table).end()) {
            return found->second;
        }
    }
    Value made = find();
    std::lock_guard lock(cache.mutex);
    cache.followVm();
    auto [kept, inserted] = (cache.*table).emplace(key, made);
    if (!inserted) {
        discard(made);
    }
    return kept->second;
}

jmethodID cachedMethod(const char* className, const char* name, const char* signature,
                       bool isStatic) {
    std::string key = isStatic ? "static " : "";
    key.append(className).append(1, ' ').append(name).append(signature);
    return cached<jmethodID>(
        &TypeCache::methods, key,
        [&] {
            jclass type = JavaAdapter::sharedClass(className);
            return isStatic ? JavaAdapter::env().GetStaticMethodID(type, name, signature)
                            : JavaAdapter::env().GetMethodID(type, name, signature);
        },
        [](jmethodID) {});
}

} // namespace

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

jclass JavaAdapter::sharedClass(const char* name) {
    return cached<jclass>(
        &TypeCache::classes, name,
        [&] {
            jclass local = env().FindClass(name);
            auto global = static_cast<jclass>(env().NewGlobalRef(local));
            env().DeleteLocalRef(local);
            return global;
        },
        [](jclass lost) { deleteGlobalRef(lost); });
}

jmethodID JavaAdapter::sharedMethodId(const char* className, const char* name,
                                      const char* signature) {
    return cachedMethod(className, name, signature, false);
}

jmethodID JavaAdapter::sharedStaticMethodId(const char* className, const char* name,
                                            const char* signature) {
    return cachedMethod(className, name, signature, true);
}

void JavaAdapter::lookUpClass(const char* name) {
    javaClass = static_cast<jclass>(env().NewGlobalRef(sharedClass(name)));
    className_ = name;
}

jmethodID JavaAdapter::methodId(const char* name, const char* signature) {
    if (className_ == nullptr) {
        return env().GetMethodID(javaClass, name, signature);
    }
    return sharedMethodId(className_, name, signature);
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
