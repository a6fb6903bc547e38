#pragma once

// The one export of libFlarepost, the native of com.vestrel.xmlrpc.FlarepostThrower.

#include <jni.h>

// javac's header declares these too; the exports test compiles them against
// this list, so that a signature that differs fails the build.
// NOLINTBEGIN(readability-redundant-declaration)
extern "C" {

// Posts message to the window hwnd with wParam and lParam 0. Answers non-zero
// when the message was queued, 0 when not (for instance when no such window
// lives any more).
JNIEXPORT jint JNICALL Java_com_vestrel_xmlrpc_FlarepostThrower_postMessage(JNIEnv* env,
                                                                            jobject self, jint hwnd,
                                                                            jint message,
                                                                            jint wParam);
}
// NOLINTEND(readability-redundant-declaration)
