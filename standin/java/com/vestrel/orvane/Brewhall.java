package com.vestrel.orvane;

/** The data server's service natives, in libBrewhall. */
public final class Brewhall {
    static {
        System.loadLibrary("Brewhall");
    }

    private Brewhall() {}

    /**
     * Gives the pages of the C heap that nothing uses back to the system: what the crawler, the
     * store and the runtime freed stays with the process otherwise.
     */
    public static native void trimNativeHeap();

    /**
     * Gives the calling thread a higher nice value, which the threads it starts inherit; the
     * runtime's own thread priorities do nothing on Linux.
     */
    public static native void lowerThreadPriority(int niceness);
}
