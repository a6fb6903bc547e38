#pragma once

// The one export of libGlintcall, the native of com.vestrel.tomcat.service.http.Glintcall.

#include <jni.h>

// javac's header declares this too; the exports test compiles it against
// this one, so that a signature that differs fails the build.
// NOLINTBEGIN(readability-redundant-declaration)
extern "C" {

// Posts the registered message "orvane" to every top-level window with wParam
// and lParam; the first three arguments carry nothing. Answers 0 when the
// broadcast went out, -1 when it failed.
JNIEXPORT jint JNICALL Java_com_vestrel_tomcat_service_http_Glintcall_signifyLegend(
    JNIEnv* env, jobject self, jint first, jint second, jint third, jint wParam, jint lParam);
}
// NOLINTEND(readability-redundant-declaration)
