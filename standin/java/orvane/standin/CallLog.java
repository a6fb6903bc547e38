package orvane.standin;

import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.Deque;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

/**
 * The calls the server answered and the signals it delivered, oldest first, so that tests can
 * see what a client sent. Only the newest entries are kept, and only while test control is on:
 * nobody else can read them, and a long-running server would hold every mail body it was sent.
 * The parameters of a call larger than a few mail messages are left out, so that large calls keep
 * to the memory budget in tests as well.
 */
public final class CallLog {
    static final int KEPT_ENTRIES = 10_000;
    static final int LARGEST_KEPT_CALL_BYTES = 256 * 1024;

    private final Deque<Map<String, Object>> entries = new ArrayDeque<>();
    private final boolean enabled;

    public CallLog(boolean enabled) { this.enabled = enabled; }

    public synchronized void clear() { entries.clear(); }

    public void call(String method, List<Object> params) { call(method, params, 0); }

    /** A call whose request took the given bytes. */
    public void call(String method, List<Object> params, int bytes) {
        if (!enabled) {
            return;
        }
        if (bytes <= LARGEST_KEPT_CALL_BYTES) {
            add(entry(method, params));
            return;
        }
        Map<String, Object> e = entry(method, List.of());
        e.put("paramsLeftOut", bytes);
        add(e);
    }

    /** A delivery, logged when it is queued; its entry (null when nothing is kept) takes the result. */
    public Map<String, Object> delivery(String method, List<Object> params) {
        if (!enabled) {
            return null;
        }
        Map<String, Object> e = entry(method, params);
        add(e);
        return e;
    }

    public synchronized void setResult(Map<String, Object> delivery, int result) {
        if (delivery != null) {
            delivery.put("result", result);
        }
    }

    /** Copies, so that a result arriving later does not change an answer being written. */
    public synchronized List<Object> entries() {
        List<Object> copy = new ArrayList<>(entries.size());
        for (Map<String, Object> e : entries) {
            copy.add(new LinkedHashMap<>(e));
        }
        return copy;
    }

    private static Map<String, Object> entry(String method, List<Object> params) {
        Map<String, Object> e = new LinkedHashMap<>();
        e.put("method", method);
        e.put("params", Nouns.deepCopy(params));
        return e;
    }

    private synchronized void add(Map<String, Object> e) {
        if (entries.size() == KEPT_ENTRIES) {
            entries.removeFirst();
        }
        entries.addLast(e);
    }
}
