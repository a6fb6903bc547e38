package com.vestrel;

import java.util.Hashtable;

/** A failure the native libraries report to the server, with its package, id, severity and cause. */
public class OrvaneException extends Exception {
    private static final long serialVersionUID = 1L;

    public static final int kSeverity_None = 0;
    public static final int kSeverity_Inform = 1;
    public static final int kSeverity_Warn = 2;
    public static final int kSeverity_Error = 3;
    public static final int kSeverity_Fatal = 4;
    public static final int kSeverity_Implement = 5;

    private final String packageName;
    private final String id;
    private int severity = kSeverity_Error;
    private Hashtable<?, ?> paramList = new Hashtable<>();
    private Exception sourceException;

    public OrvaneException(String packageName, String id, String message) {
        super(message);
        this.packageName = packageName;
        this.id = id;
    }

    public String getPackage() { return packageName; }
    public String getID() { return id; }
    public int getSeverity() { return severity; }
    public void setSeverity(int severity) { this.severity = severity; }
    public Hashtable<?, ?> getParamList() { return paramList; }
    public void setParamList(Hashtable<?, ?> params) { paramList = params; }
    public Exception getSourceException() { return sourceException; }
    public void setSourceException(Exception source) {
        sourceException = source;
        if (getCause() == null && source != null && source != this) {
            initCause(source);
        }
    }

    @Override
    public String toString() { return packageName + "/" + id + ": " + getMessage(); }
}
