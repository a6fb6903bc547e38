package com.vestrel;

import java.util.Hashtable;

/**
 * Test double of the data server's exception class. Its severity constants are
 * deliberately not the native numbers 0..5, so a test sees whether the native
 * side read the fields or passed its own numbers through.
 */
public class OrvaneException extends Exception {
    public static final int kSeverity_None = 100;
    public static final int kSeverity_Inform = 101;
    public static final int kSeverity_Warn = 102;
    public static final int kSeverity_Error = 103;
    public static final int kSeverity_Fatal = 104;
    public static final int kSeverity_Implement = 105;

    private final String packageName;
    private final String id;
    private final String defaultString;
    private int severity = kSeverity_Error;
    private Hashtable paramList;
    private Exception sourceException;
    private int paramListCalls;
    private int sourceExceptionCalls;

    public OrvaneException(String packageName, String id, String defaultString) {
        super(defaultString);
        this.packageName = packageName;
        this.id = id;
        this.defaultString = defaultString;
    }

    public String getPackage() { return packageName; }
    public String getID() { return id; }
    public String getDefaultString() { return defaultString; }
    public int getSeverity() { return severity; }
    public void setSeverity(int severity) { this.severity = severity; }

    public void setParamList(Hashtable params) {
        paramList = params;
        ++paramListCalls;
    }

    public Hashtable getParamList() { return paramList; }
    public int getParamListCalls() { return paramListCalls; }

    public void setSourceException(Exception source) {
        sourceException = source;
        ++sourceExceptionCalls;
    }

    public Exception getSourceException() { return sourceException; }
    public int getSourceExceptionCalls() { return sourceExceptionCalls; }
}
