package com.vestrel.xmlrpc;

/** Test double of the signal thrower backed by libFlarepost. */
public class FlarepostThrower {
    static {
        System.loadLibrary("Flarepost");
    }

    public native int postMessage(int hwnd, int message, int wParam);
}
