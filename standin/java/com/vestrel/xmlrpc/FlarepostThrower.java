package com.vestrel.xmlrpc;

/** Posts a server signal to the window of a registered catcher (native library Flarepost). */
public final class FlarepostThrower {
    /** Posts msg to hwnd with wParam and lParam 0; non-zero when the message was queued. */
    public native int postMessage(int hwnd, int msg, int wParam);
}
