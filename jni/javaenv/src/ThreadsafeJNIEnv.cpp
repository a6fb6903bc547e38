#include "orvane/jni/javaenv/ThreadsafeJNIEnv.h"

#include "PendingJavaException.h"
#include "vestrel/BaseError.h"
#include "vestrel/TextEncoding.h"

namespace orvane {
namespace {

// How the calling thread came to be attached, when one of ours attached it.
struct ThreadAttachment {
    int scopes = 0;
    JavaVM* scopeVm = nullptr;     // attached for the outermost ScopedAttach
    JavaVM* untilExitVm = nullptr; // attached by a call outside any scope

    ~ThreadAttachment() {
        // A VM that was shut down in between may no longer take calls.
        if (untilExitVm != nullptr && untilExitVm == ThreadsafeJNIEnv::sJavaVM) {
            untilExitVm->DetachCurrentThread();
        }
    }
};

thread_local ThreadAttachment tAttachment;

[[noreturn]] void throwEnvironmentUnavailable() {
    auto* error = new vestrel::BaseError(u"com.vestrel.orvane.ThreadsafeJNIEnv",
                                         u"JNI_environment_unavailable");
    error->setDefaultText(u"No Java environment is available on this thread.");
    throw error;
}

[[noreturn]] void throwNotAttached(const char* function) {
    auto* error =
        new vestrel::BaseError(u"com.vestrel.orvane.ThreadsafeJNIEnv", u"JNI_thread_not_attached");
    error->setDefaultText(vestrel::fromNarrow(function, vestrel::kEncodingAscii) +
                          u" needs a thread that the Java VM or its owner attached.");
    throw error;
}

enum class Attachment { kKnown, kAttachedNow, kUnavailable };

// Attaches the calling thread when the VM does not know it.
Attachment attachWhenDetached(JavaVM* vm, JNIEnv*& env) {
    void* found = nullptr;
    jint answer = vm->GetEnv(&found, JNI_VERSION_1_2);
    if (answer == JNI_OK) {
        env = static_cast<JNIEnv*>(found);
        return Attachment::kKnown;
    }
    if (answer != JNI_EDETACHED) {
        return Attachment::kUnavailable;
    }
    if (vm->AttachCurrentThread(&found, nullptr) != JNI_OK || found == nullptr) {
        return Attachment::kUnavailable;
    }
    env = static_cast<JNIEnv*>(found);
    return Attachment::kAttachedNow;
}

} // namespace

std::atomic<JavaVM*> ThreadsafeJNIEnv::sJavaVM{nullptr};

ThreadsafeJNIEnv::ThreadsafeJNIEnv() = default;
ThreadsafeJNIEnv::~ThreadsafeJNIEnv() = default;
ThreadsafeJNIEnv& ThreadsafeJNIEnv::operator=(const ThreadsafeJNIEnv&) = default;

ThreadsafeJNIEnv::ScopedAttach::ScopedAttach() {
    if (tAttachment.scopes++ > 0) {
        return;
    }
    JavaVM* vm = sJavaVM;
    if (vm == nullptr) {
        return;
    }
    // When the thread cannot be attached, the scope holds nothing and the
    // first call inside it reports the missing environment to its caller.
    JNIEnv* env = nullptr;
    if (attachWhenDetached(vm, env) == Attachment::kAttachedNow) {
        tAttachment.scopeVm = vm;
    }
}

ThreadsafeJNIEnv::ScopedAttach::~ScopedAttach() {
    if (--tAttachment.scopes > 0 || tAttachment.scopeVm == nullptr) {
        return;
    }
    JavaVM* vm = tAttachment.scopeVm;
    tAttachment.scopeVm = nullptr;
    vm->DetachCurrentThread();
}

void ThreadsafeJNIEnv::initializeJNIEnv(JNIEnv*& env, bool& alreadyAttached) {
    JavaVM* vm = sJavaVM;
    if (vm == nullptr) {
        throwEnvironmentUnavailable();
    }
    Attachment attachment = attachWhenDetached(vm, env);
    if (attachment == Attachment::kUnavailable) {
        throwEnvironmentUnavailable();
    }
    if (attachment == Attachment::kKnown) {
        return;
    }
    alreadyAttached = false;
    // The attachment outlives this call so that what it hands back stays
    // valid: up to the end of the enclosing scope, or of the thread.
    if (tAttachment.scopes > 0) {
        tAttachment.scopeVm = vm;
    } else {
        tAttachment.untilExitVm = vm;
    }
}

void ThreadsafeJNIEnv::initializeAttachedJNIEnv(JNIEnv*& env, const char* function) {
    JavaVM* vm = sJavaVM;
    if (vm == nullptr) {
        throwEnvironmentUnavailable();
    }
    // A thread that one of ours attached is detached when its scope or the
    // thread ends, which would drop the monitor, region or frame unseen.
    if (tAttachment.scopeVm != nullptr || tAttachment.untilExitVm != nullptr) {
        throwNotAttached(function);
    }
    void* found = nullptr;
    jint answer = vm->GetEnv(&found, JNI_VERSION_1_2);
    if (answer == JNI_EDETACHED) {
        throwNotAttached(function);
    }
    if (answer != JNI_OK || found == nullptr) {
        throwEnvironmentUnavailable();
    }
    env = static_cast<JNIEnv*>(found);
}

void ThreadsafeJNIEnv::cleanupJNIEnv(JNIEnv* env, bool) {
    if (vestrel::BaseError* error = jni::takePendingJavaException(env)) {
        throw error;
    }
}

} // namespace orvane
