#include "orvane/jni/javaenv/BrewhallNatives.h"

#include "orvane/jni/javaenv/HostFacts.h"
#include "orvane/jni/javaenv/ThreadsafeJNIEnv.h"

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    orvane::ThreadsafeJNIEnv::sJavaVM = vm;
    return JNI_VERSION_1_2;
}

JNIEXPORT void JNICALL Java_com_vestrel_orvane_Brewhall_shutdown(JNIEnv*, jobject) {
    orvane::ThreadsafeJNIEnv::sJavaVM = nullptr;
}

JNIEXPORT jlong JNICALL Java_com_vestrel_orvane_Brewhall_getProcessSize(JNIEnv*, jobject) {
    std::uint64_t size = orvane::jni::currentProcessSize();
    return size > static_cast<std::uint64_t>(INT64_MAX) ? 0 : static_cast<jlong>(size);
}

JNIEXPORT void JNICALL Java_com_vestrel_orvane_Brewhall_trimNativeHeap(JNIEnv*, jclass) {
    ::malloc_trim(0);
}

JNIEXPORT void JNICALL Java_com_vestrel_orvane_Brewhall_lowerThreadPriority(JNIEnv*, jclass,
                                                                            jint niceness) {
    // A thread's nice value is its own on Linux, and the threads it starts take it over. A
    // value the system refuses leaves the thread as it was: it works on at its priority.
    static_cast<void>(::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), niceness));
}

JNIEXPORT jstring JNICALL Java_com_vestrel_orvane_Brewhall_getIpAddresses(JNIEnv* env, jobject) {
    try {
        using namespace orvane::jni;
        std::string text = joinAddresses(reportableAddresses(hostInterfaceAddresses()));
        return env->NewStringUTF(text.c_str());
    } catch (...) {
        return nullptr;
    }
}
}
