package orvane.standin;

import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.TimeUnit;

/**
 * The registered signal catchers and the delivery of signals to them. Each catcher has a queue and
 * a thread of its own, so a window that is slow to take its messages delays neither the call that
 * raised the signal nor the other catchers. A catcher whose post fails (its window is gone, or its
 * queue stayed full for the whole wait) is dropped; a removed one still posts what was raised
 * before its removal. Every delivery is written to the call log when it is queued, and its result
 * when the post is done.
 */
public final class SignalHub {
    /** The one thrower this server can drive: it posts a window message. */
    public static final String THROWER = "com.vestrel.xmlrpc.FlarepostThrower";
    public static final int READY_WPARAM = 0x1234;
    public static final int READY_LPARAM = 0x4321;
    static final String CATCHER_ID = "CatcherId";
    static final String POST_METHOD = "FlarepostThrower.postMessage";

    private static final class Catcher {
        final int id;
        final int hwnd;
        final int messageId;
        final ExecutorService queue;
        /** Set once its window is gone or the server clears: its queued posts are then skipped. */
        volatile boolean gone;

        Catcher(int id, int hwnd, int messageId) {
            this.id = id;
            this.hwnd = hwnd;
            this.messageId = messageId;
            queue = Executors.newSingleThreadExecutor(r -> {
                Thread t = new Thread(r, "standin-signal-" + id);
                t.setDaemon(true);
                return t;
            });
        }
    }

    private final SignalDelivery delivery;
    private final CallLog log;
    private final Map<Integer, Catcher> catchers = new LinkedHashMap<>();
    private int nextId = 1;
    /** Posts queued and not yet done. */
    private int pending;
    /** Of those done, how many reached their window; read by {@link #signalAndWait}. */
    private int delivered;

    public SignalHub(SignalDelivery delivery, CallLog log) {
        this.delivery = delivery;
        this.log = log;
    }

    public String deliveryName() { return delivery.name(); }

    SignalDelivery delivery() { return delivery; }

    public synchronized void clear() {
        for (Catcher c : catchers.values()) {
            retire(c);
        }
        catchers.clear();
    }

    /** Answers the catcher's struct with the member "CatcherId" added, which removal looks for. */
    public synchronized Map<String, Object> register(String thrower, Map<String, Object> struct)
        throws ServerFault {
        if (!THROWER.equals(thrower)) {
            throw ServerFault.of("errUnknownThrower", "Signals cannot be thrown by ^thrower^.", "thrower", thrower);
        }
        Catcher c = new Catcher(nextId++, intMember(struct, "HWND"), intMember(struct, "MessageID"));
        catchers.put(c.id, c);
        Map<String, Object> answer = Nouns.copy(struct);
        answer.put(CATCHER_ID, c.id);
        return answer;
    }

    public synchronized void remove(Map<String, Object> struct) throws ServerFault {
        Catcher c = struct.get(CATCHER_ID) instanceof Integer id ? catchers.remove(id) : null;
        if (c == null) {
            throw ServerFault.of("errUnknownCatcher", "The signal catcher is not registered.");
        }
        // Signals raised while it was registered still reach its window: a window that
        // replaces its connection takes them through its new catcher, and the call that raised
        // one has answered already.
        c.queue.shutdown();
    }

    /** Queues the signal kind for every catcher and returns at once; answers how many were queued. */
    public synchronized int signal(int kind) {
        for (Catcher c : catchers.values()) {
            Map<String, Object> entry = log.delivery(POST_METHOD, List.of(c.hwnd, c.messageId, kind));
            pending++;
            c.queue.execute(() -> post(c, kind, entry));
        }
        return catchers.size();
    }

    /**
     * Signals every catcher and waits, at most timeoutMillis, until every queued post is done;
     * answers how many of this signal's posts reached their window.
     */
    public int signalAndWait(int kind, long timeoutMillis) throws InterruptedException {
        synchronized (this) {
            awaitDelivered(timeoutMillis);
            delivered = 0;
            signal(kind);
            awaitDelivered(timeoutMillis);
            return delivered;
        }
    }

    /** Waits, at most timeoutMillis, until every queued post is done; false on time-out. */
    public synchronized boolean awaitDelivered(long timeoutMillis) throws InterruptedException {
        long deadline = System.nanoTime() + TimeUnit.MILLISECONDS.toNanos(timeoutMillis);
        while (pending > 0) {
            long left = deadline - System.nanoTime();
            if (left <= 0) {
                return false;
            }
            TimeUnit.NANOSECONDS.timedWait(this, left);
        }
        return true;
    }

    public int announceReady() {
        int result = delivery.signifyLegend(READY_WPARAM, READY_LPARAM);
        log.setResult(log.delivery("Glintcall.signifyLegend", List.of(0, 0, 0, READY_WPARAM, READY_LPARAM)),
                      result);
        return result;
    }

    /** Runs on the catcher's own thread. */
    private void post(Catcher c, int kind, Map<String, Object> entry) {
        int result = c.gone ? 0 : delivery.postMessage(c.hwnd, c.messageId, kind);
        log.setResult(entry, result);
        synchronized (this) {
            if (result == 0 && catchers.remove(c.id, c)) {
                retire(c);
            }
            delivered += result != 0 ? 1 : 0;
            pending--;
            notifyAll();
        }
    }

    /** Its queued posts are skipped, and its thread ends once they are. */
    private static void retire(Catcher c) {
        c.gone = true;
        c.queue.shutdown();
    }

    /** A window handle or message number, sent as an int or as ":long" text that fits 32 bits. */
    private static int intMember(Map<String, Object> struct, String key) throws ServerFault {
        if (struct.get(key) instanceof Integer i) {
            return i;
        }
        if (struct.get(key + ":long") instanceof String text) {
            try {
                long v = Long.parseLong(text.trim());
                if (v >= Integer.MIN_VALUE && v <= 0xFFFFFFFFL) {
                    return (int) v;
                }
            } catch (NumberFormatException e) {
                // reported below
            }
        }
        throw ServerFault.badParameter(key, "a 32-bit int");
    }
}
