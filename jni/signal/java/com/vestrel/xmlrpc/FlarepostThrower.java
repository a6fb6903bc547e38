package com.vestrel.xmlrpc;

/**
 * Posts a server signal to the window of a registered catcher. The one Java declaration of
 * libFlarepost's native, used by the data server and by the native library's tests alike.
 */
public final class FlarepostThrower {
    static {
        System.loadLibrary("Flarepost");
    }

    /** Posts msg to hwnd with wParam and lParam 0; non-zero when the message was queued. */
    public native int postMessage(int hwnd, int msg, int wParam);
}
