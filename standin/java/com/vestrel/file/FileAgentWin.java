package com.vestrel.file;

/**
 * The file agent's natives, in libBacktrail.so (which calls Java through libBrewhall.so, so that
 * one is loaded first). A failure arrives as the library's OrvaneException. The natives call back
 * on the receiving object: a subclass takes what they find.
 */
public class FileAgentWin {
    static {
        System.loadLibrary("Brewhall");
        System.loadLibrary("Backtrail");
    }

    /** Opens a path, or the file a file noun's URL names, exactly as its escapes give its bytes. */
    public native void openFile(String pathOrUrl);

    /** Reports, through {@link #addRecentFiles}, the recent documents used after the local time given (month from 0). */
    public native void getRecentFiles(int year, int month, int day, int hour, int minute, int second);

    /** One recent document: where the desktop keeps its entry, and the document itself. */
    protected void addRecentFiles(String shortcut, String target) {}
}
