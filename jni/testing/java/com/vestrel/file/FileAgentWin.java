package com.vestrel.file;

import java.util.ArrayList;
import java.util.List;

/**
 * Test double of the file agent backed by libBacktrail. It records every call
 * back from the natives and can be told to fail one of them.
 */
public class FileAgentWin {
    static {
        com.vestrel.orvane.Brewhall.load();
        System.loadLibrary("Backtrail");
    }

    public final List<String> folders = new ArrayList<>();
    public final List<String> recentFiles = new ArrayList<>();
    /** Call number (1-based) of a call back that throws; 0: none throws. */
    public int failOnCall;
    private int calls;

    public native void getBacktrail();
    public native void getRecentFiles(int year, int month, int day, int hour, int minute, int second);
    public native void getRecentFilesTestOne();
    public native void getRecentFilesTestTwo();
    public native int getFileAttributes(String path);
    public native void openFile(String path);

    public void getFolders(String folder) {
        failWhenAsked();
        folders.add(folder);
    }

    public void addRecentFiles(String shortcut, String target) {
        failWhenAsked();
        recentFiles.add(shortcut);
        recentFiles.add(target);
    }

    public int callCount() { return calls; }

    private void failWhenAsked() {
        ++calls;
        if (calls == failOnCall) {
            throw new IllegalStateException("call back " + calls + " refused");
        }
    }
}
