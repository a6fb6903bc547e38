#include "orvane/jni/signal/FlarepostNatives.h"

#include "orvane/platform/winmsg/Messaging.h"

#include <cstdint>

namespace winmsg = orvane::platform::winmsg;

extern "C" {

JNIEXPORT jint JNICALL Java_com_vestrel_xmlrpc_FlarepostThrower_postMessage(JNIEnv*, jobject,
                                                                            jint hwnd, jint message,
                                                                            jint wParam) {
    // Java has only signed ints; the handle, message and wParam are the
    // 32-bit unsigned values that the catcher registered.
    auto status =
        winmsg::postMessage(static_cast<winmsg::Hwnd>(static_cast<std::uint32_t>(hwnd)),
                            static_cast<winmsg::Uint>(static_cast<std::uint32_t>(message)),
                            static_cast<std::uint32_t>(wParam), 0);
    return status ? 1 : 0;
}
}
