#pragma once

// The exports of libBrewhall besides ThreadsafeJNIEnv: the load hook and the
// natives of the data server's service class com.vestrel.orvane.Brewhall.

#include <jni.h>

// jni.h and javac's header declare these too; the exports test compiles them
// against this list, so that a signature that differs fails the build.
// NOLINTBEGIN(readability-redundant-declaration)
extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* reserved);

JNIEXPORT void JNICALL Java_com_vestrel_orvane_Brewhall_shutdown(JNIEnv* env, jobject self);

// The resident size of this process in bytes; 0 when it cannot be read.
JNIEXPORT jlong JNICALL Java_com_vestrel_orvane_Brewhall_getProcessSize(JNIEnv* env, jobject self);

// Gives the pages of the C heap that nothing uses back to the system: the
// allocator keeps what the libraries of the server freed for reuse.
JNIEXPORT void JNICALL Java_com_vestrel_orvane_Brewhall_trimNativeHeap(JNIEnv* env, jclass type);

// Gives the calling thread the nice value niceness (a higher one only, for an
// unprivileged process), which the threads it starts from then on inherit.
JNIEXPORT void JNICALL Java_com_vestrel_orvane_Brewhall_lowerThreadPriority(JNIEnv* env,
                                                                            jclass type,
                                                                            jint niceness);

// The host's IPv4 addresses, dotted, separated by single blanks, at most 299
// characters; empty when none can be had; null only on an unexpected failure.
JNIEXPORT jstring JNICALL Java_com_vestrel_orvane_Brewhall_getIpAddresses(JNIEnv* env,
                                                                          jobject self);
}
// NOLINTEND(readability-redundant-declaration)
