package com.vestrel.tomcat.service.http;

/** Test double of the ready announcer backed by libGlintcall. */
public class Glintcall {
    static {
        System.loadLibrary("Glintcall");
    }

    public native int signifyLegend(int first, int second, int third, int wParam, int lParam);
}
