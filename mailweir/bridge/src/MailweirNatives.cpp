// The native methods of the data server's mail agent
// (com.vestrel.outlook.OutlookAgent) and the library's load hook.

#include "orvane/bridge/JCategory.h"
#include "orvane/bridge/MailweirFrame.h"
#include "orvane/mailweir/Logger.h"

#include <jni.h>

extern "C" {

// Brewhall, loaded first, keeps the VM; here the crawler's log lines are
// routed to the server's logging categories.
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM*, void*) {
    orvane::installJavaLogSink();
    return JNI_VERSION_1_8;
}

// Whether a message for the desktop window waits in the calling thread's
// queue, left in place. The message layer has no desktop window, so none
// ever does.
JNIEXPORT jint JNICALL Java_com_vestrel_outlook_OutlookAgent_threadIdle(JNIEnv*, jobject) {
    return 0;
}
}
