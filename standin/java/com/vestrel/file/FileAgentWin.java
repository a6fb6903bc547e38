package com.vestrel.file;

/**
 * The file agent's native that opens a file for the user, in libBacktrail.so (which calls Java
 * through libBrewhall.so, so that one is loaded first). A failure arrives as the library's
 * OrvaneException.
 */
public class FileAgentWin {
    static {
        System.loadLibrary("Brewhall");
        System.loadLibrary("Backtrail");
    }

    /** Opens a path, or the file a file noun's URL names, exactly as its escapes give its bytes. */
    public native void openFile(String pathOrUrl);
}
