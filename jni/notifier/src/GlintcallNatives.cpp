#include "orvane/jni/notifier/GlintcallNatives.h"

#include "orvane/platform/winmsg/Messaging.h"
#include "orvane/platform/winmsg/RegisteredMessages.h"

#include <cstdint>

namespace winmsg = orvane::platform::winmsg;

extern "C" {

JNIEXPORT jint JNICALL Java_com_vestrel_tomcat_service_http_Glintcall_signifyLegend(
    JNIEnv*, jobject, jint, jint, jint, jint wParam, jint lParam) {
    // Every receiver registers the same name, so they all see one number.
    winmsg::Uint ready = winmsg::registerWindowMessage("orvane");
    auto sent = winmsg::broadcastPost(ready, static_cast<std::uint32_t>(wParam),
                                      static_cast<winmsg::LParam>(lParam));
    return sent ? 0 : -1;
}
}
