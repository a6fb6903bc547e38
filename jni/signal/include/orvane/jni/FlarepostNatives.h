#pragma once

// The one export of libFlarepost, the native of com.vestrel.xmlrpc.FlarepostThrower.

#include <jni.h>

extern "C" {

// Posts message to the window hwnd with wParam and lParam 0. Answers non-zero
// when the message was queued, 0 when not (for instance when no such window
// lives any more).
JNIEXPORT jint JNICALL Java_com_vestrel_xmlrpc_FlarepostThrower_postMessage(JNIEnv* env,
                                                                            jobject self, jint hwnd,
                                                                            jint message,
                                                                            jint wParam);
}
