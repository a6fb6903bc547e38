package orvane.standin;

import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

/**
 * The registered signal catchers and the delivery of signals to them. Deliveries run outside the
 * catcher lock, so a slow window never holds up a registration, and each one is written to the
 * call log with its result.
 */
public final class SignalHub {
    /** The one thrower this server can drive: it posts a window message. */
    public static final String THROWER = "com.vestrel.xmlrpc.FlarepostThrower";
    public static final int READY_WPARAM = 0x1234;
    public static final int READY_LPARAM = 0x4321;
    static final String CATCHER_ID = "CatcherId";

    private record Catcher(int id, int hwnd, int messageId) {}

    private final SignalDelivery delivery;
    private final CallLog log;
    private final Map<Integer, Catcher> catchers = new LinkedHashMap<>();
    private int nextId = 1;

    public SignalHub(SignalDelivery delivery, CallLog log) {
        this.delivery = delivery;
        this.log = log;
    }

    public String deliveryName() { return delivery.name(); }

    public synchronized void clear() { catchers.clear(); }

    /** Answers the catcher's struct with the member "CatcherId" added, which removal looks for. */
    public synchronized Map<String, Object> register(String thrower, Map<String, Object> struct)
        throws ServerFault {
        if (!THROWER.equals(thrower)) {
            throw ServerFault.of("errUnknownThrower", "Signals cannot be thrown by ^thrower^.", "thrower", thrower);
        }
        Catcher c = new Catcher(nextId++, intMember(struct, "HWND"), intMember(struct, "MessageID"));
        catchers.put(c.id(), c);
        Map<String, Object> answer = Nouns.copy(struct);
        answer.put(CATCHER_ID, c.id());
        return answer;
    }

    public synchronized void remove(Map<String, Object> struct) throws ServerFault {
        if (!(struct.get(CATCHER_ID) instanceof Integer id) || catchers.remove(id) == null) {
            throw ServerFault.of("errUnknownCatcher", "The signal catcher is not registered.");
        }
    }

    /** Posts the signal kind to every catcher; answers how many posts were queued. */
    public int signal(int kind) {
        List<Catcher> targets;
        synchronized (this) {
            targets = new ArrayList<>(catchers.values());
        }
        int queued = 0;
        for (Catcher c : targets) {
            int result = delivery.postMessage(c.hwnd(), c.messageId(), kind);
            log.delivery("FlarepostThrower.postMessage", List.of(c.hwnd(), c.messageId(), kind), result);
            queued += result != 0 ? 1 : 0;
        }
        return queued;
    }

    public int announceReady() {
        int result = delivery.signifyLegend(READY_WPARAM, READY_LPARAM);
        log.delivery("Glintcall.signifyLegend", List.of(0, 0, 0, READY_WPARAM, READY_LPARAM), result);
        return result;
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
