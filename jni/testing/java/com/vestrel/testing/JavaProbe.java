package com.vestrel.testing;

import com.vestrel.OrvaneException;

/** Static helpers that native tests call to provoke Java behaviour. */
public class JavaProbe {
    public static void throwOrvane(String pkg, String id, String text, int severity)
            throws OrvaneException {
        OrvaneException e = new OrvaneException(pkg, id, text);
        e.setSeverity(severity);
        throw e;
    }

    public static void throwPlain(String message) {
        throw new IllegalArgumentException(message);
    }

    public static int answer(int value) { return value * 2; }

    public static String echo(String text) { return text; }
}
