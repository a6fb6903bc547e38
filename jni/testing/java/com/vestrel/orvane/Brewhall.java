package com.vestrel.orvane;

/** Test double of the data server's service class backed by libBrewhall. */
public class Brewhall {
    static {
        System.loadLibrary("Brewhall");
    }

    /** Touching the class loads the library (and runs its load hook). */
    public static void load() {}

    public native void shutdown();
    public native long getProcessSize();
    public native String getIpAddresses();
    public static native void trimNativeHeap();
    public static native void lowerThreadPriority(int niceness);
}
