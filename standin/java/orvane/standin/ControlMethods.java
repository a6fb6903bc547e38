package orvane.standin;

import java.util.Map;

/**
 * Methods under "StandIn." that let tests reset the server, script faults, read the call log
 * and send signals. They exist only when the server was started with test control on.
 */
public final class ControlMethods {
    /** How long a control call waits for queued signals; a held window makes it wait this long. */
    static final long DELIVERY_WAIT_MILLIS = 10_000;

    private interface Wait<T> {
        T run() throws InterruptedException;
    }

    private final ServerState state;
    private final Seed startSeed;

    public ControlMethods(ServerState state, Seed startSeed) {
        this.state = state;
        this.startSeed = startSeed;
    }

    private static <T> T awaitDeliveries(Wait<T> wait) throws ServerFault {
        try {
            return wait.run();
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            throw ServerFault.of("errInterrupted", "The server is stopping.");
        }
    }

    public void register(Map<String, Handler> t) {
        t.put("reset", p -> {
            state.reset(p.size() == 0 ? startSeed : Seed.fromStruct(p.struct(0)));
            return true;
        });
        // (method, fault struct[, count]): an empty struct removes the scripted fault.
        t.put("setFault", p -> {
            String method = p.string(0);
            Map<String, Object> fault = p.struct(1);
            int count = p.size() > 2 ? p.integer(2) : 0;
            if (fault.isEmpty()) {
                state.faults.remove(method);
                return true;
            }
            if (count < 0) {
                throw ServerFault.badParameter("3", "a count of 0 or more");
            }
            state.faults.set(method, ServerFault.fromStruct(fault), count);
            return true;
        });
        t.put("setTaskError", p -> {
            p.expectCount(3);
            state.agents.failTask(p.string(0), p.string(1), p.struct(2));
            return true;
        });
        // Signals are posted on threads of their own; the log is read once the queued ones are done.
        t.put("callLog", p -> {
            awaitDeliveries(() -> state.signals.awaitDelivered(DELIVERY_WAIT_MILLIS));
            return state.log.entries();
        });
        // (kind): signals every catcher and answers, once the posts are done, how many were taken.
        t.put("emitSignal", p -> {
            p.expectCount(1);
            int kind = p.integer(0);
            return awaitDeliveries(() -> state.signals.signalAndWait(kind, DELIVERY_WAIT_MILLIS));
        });
        // (hwnd, hold): recorded posts to the window wait while it is held, as for a slow window.
        t.put("holdDeliveries", p -> {
            p.expectCount(2);
            if (!(state.signals.delivery() instanceof RecordingDelivery recording)) {
                throw ServerFault.of("errNotRecording", "Only recorded deliveries can be held.");
            }
            recording.hold(p.integer(0), p.bool(1));
            return true;
        });
    }
}
