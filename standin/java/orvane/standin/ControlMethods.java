package orvane.standin;

import java.util.Map;

/**
 * Methods under "StandIn." that let tests reset the server, script faults, read the call log
 * and send signals. They exist only when the server was started with test control on.
 */
public final class ControlMethods {
    private final ServerState state;
    private final Seed startSeed;

    public ControlMethods(ServerState state, Seed startSeed) {
        this.state = state;
        this.startSeed = startSeed;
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
        t.put("callLog", p -> state.log.entries());
        t.put("emitSignal", p -> {
            p.expectCount(1);
            return state.signals.signal(p.integer(0));
        });
    }
}
