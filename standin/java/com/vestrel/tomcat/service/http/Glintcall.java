package com.vestrel.tomcat.service.http;

/** Broadcasts the registered message "orvane" to all top-level windows (native library Glintcall). */
public final class Glintcall {
    /** The first three words are not used; wParam and lParam go out with the broadcast. 0 or -1. */
    public native int signifyLegend(int unused1, int unused2, int unused3, int wParam, int lParam);
}
