package orvane.standin;

import java.util.HashMap;
import java.util.Map;

/** Faults that tests script for a method: the next n calls, or every call when n is 0. */
public final class FaultScript {
    private record Scripted(ServerFault fault, int remaining) {}

    private final Map<String, Scripted> scripted = new HashMap<>();

    public synchronized void clear() { scripted.clear(); }

    public synchronized void set(String method, ServerFault fault, int count) {
        scripted.put(method, new Scripted(fault, count));
    }

    public synchronized void remove(String method) { scripted.remove(method); }

    /** The fault this call must answer with, or null. */
    public synchronized ServerFault take(String method) {
        Scripted s = scripted.get(method);
        if (s == null) {
            return null;
        }
        if (s.remaining() == 1) {
            scripted.remove(method);
        } else if (s.remaining() > 1) {
            scripted.put(method, new Scripted(s.fault(), s.remaining() - 1));
        }
        return s.fault();
    }
}
