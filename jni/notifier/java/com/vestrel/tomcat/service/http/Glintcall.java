package com.vestrel.tomcat.service.http;

/**
 * Broadcasts the registered message "orvane" to all top-level windows. The one Java declaration of
 * libGlintcall's native, used by the data server and by the native library's tests alike.
 */
public final class Glintcall {
    static {
        System.loadLibrary("Glintcall");
    }

    /** The first three words are not used; wParam and lParam go out with the broadcast. 0 or -1. */
    public native int signifyLegend(int unused1, int unused2, int unused3, int wParam, int lParam);
}
