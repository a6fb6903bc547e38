package orvane.standin;

import java.util.HashMap;
import java.util.LinkedHashMap;
import java.util.Map;

/**
 * Turns one request body into one response body. Interface methods answer {success: value} or
 * {fault: {...}}; "Echo.echo" answers its parameters; test control methods answer plainly.
 * Requests that are not method calls, and methods nobody serves, get an XML-RPC fault.
 */
public final class Dispatcher {
    public static final String INTERFACE_PREFIX = "VovavAroziRPCInterface.";
    public static final String CONTROL_PREFIX = "StandIn.";
    public static final String ECHO = "Echo.echo";
    static final int FAULT_NOT_XMLRPC = -32700;
    static final int FAULT_NO_METHOD = -32601;
    static final int FAULT_SCRIPTED = 1;
    static final int FAULT_CONTROL = 2;
    static final int FAULT_NOT_WRITABLE = -32603;
    /** The fault of a call that found no room in the memory budget ("system error"). */
    static final int FAULT_BUSY = -32400;
    /** The liveness fault of a server whose store cannot write ("application error"). */
    static final int FAULT_STORE = -32500;

    private final ServerState state;
    private final Map<String, Handler> interfaceMethods = new HashMap<>();
    private final Map<String, Handler> controlMethods = new HashMap<>();

    public Dispatcher(ServerState state, VovavAroziMethods methods, ControlMethods control) {
        this.state = state;
        methods.register(interfaceMethods);
        if (control != null) {
            control.register(controlMethods);
        }
    }

    public byte[] dispatch(byte[] body) { return dispatch(body, Answer.UNBOUNDED).bytes(); }

    /** The answer, written in the room given; the busy fault when it does not fit there. */
    Answer dispatch(byte[] body, Answer.Room room) {
        try {
            return answerCall(body, room);
        } catch (Answer.NoRoom e) {
            return Answer.of(XmlRpcCodec.writeFault(FAULT_BUSY, "Server busy: the answer does not fit in memory now"));
        }
    }

    private Answer answerCall(byte[] body, Answer.Room room) {
        XmlRpcCodec.MethodCall call;
        try {
            call = XmlRpcCodec.parseCall(body);
        } catch (XmlRpcCodec.MalformedCall e) {
            return Answer.of(
                XmlRpcCodec.writeFault(FAULT_NOT_XMLRPC, "Malformed XML-RPC request: " + e.getMessage()));
        }
        String name = call.methodName();
        Params params = new Params(call.params());
        if (name.startsWith(CONTROL_PREFIX) && !controlMethods.isEmpty()) {
            return control(name.substring(CONTROL_PREFIX.length()), params, room);
        }
        state.log.call(name, call.params(), body.length);
        if (name.equals(ECHO)) {
            // The liveness check: a store that cannot write is not alive, whatever else answers.
            String cannotWrite = state.db.writeFailure();
            if (cannotWrite != null) {
                return Answer.of(XmlRpcCodec.writeFault(FAULT_STORE, "The store cannot write: " + cannotWrite));
            }
            ServerFault scripted = state.faults.take(name);
            return scripted == null ? respond(call.params(), room)
                                    : Answer.of(XmlRpcCodec.writeFault(FAULT_SCRIPTED, scripted.text()));
        }
        if (name.startsWith(INTERFACE_PREFIX)) {
            return answer(operation(name, params), room);
        }
        return Answer.of(XmlRpcCodec.writeFault(FAULT_NO_METHOD, "No method " + name));
    }

    private Map<String, Object> operation(String name, Params params) {
        Map<String, Object> answer = new LinkedHashMap<>();
        Handler handler = interfaceMethods.get(name.substring(INTERFACE_PREFIX.length()));
        try {
            if (handler == null) {
                throw ServerFault.of("errUnknownMethod", "The server has no method ^method^.", "method", name);
            }
            ServerFault scripted = state.faults.take(name);
            if (scripted != null) {
                throw scripted;
            }
            // One transaction per call: what a call changed is stored whole or not at all.
            answer.put("success", handler instanceof OwnTransactions || handler instanceof OnlyReads
                                          || handler instanceof StateOnly
                                      ? handler.call(params)
                                      : state.db.call(() -> handler.call(params)));
        } catch (ServerFault f) {
            answer.put("fault", f.struct());
        } catch (Database.Failure e) {
            answer.put("fault", ServerFault.of("errStoreFailed", "The store failed: ^cause^.", "cause",
                                               String.valueOf(e.getMessage())).struct());
        } catch (RuntimeException e) {
            e.printStackTrace();
            answer.put("fault", ServerFault.of("errInternal", "The server failed: ^cause^.", "cause",
                                               String.valueOf(e)).struct());
        }
        return answer;
    }

    /** The response, or an XML-RPC fault when the value cannot be written. */
    private static Answer respond(Object value, Answer.Room room) {
        try {
            return XmlRpcCodec.writeResponse(value, room);
        } catch (IllegalArgumentException e) {
            return Answer.of(XmlRpcCodec.writeFault(FAULT_NOT_WRITABLE, "The answer cannot be sent: " + e.getMessage()));
        }
    }

    /** An interface method's answer; one that cannot be written becomes its fault answer. */
    private static Answer answer(Map<String, Object> answer, Answer.Room room) {
        try {
            return XmlRpcCodec.writeResponse(answer, room);
        } catch (IllegalArgumentException e) {
            Map<String, Object> fault = new LinkedHashMap<>();
            fault.put("fault", ServerFault.of("errAnswerNotWritable", "The answer cannot be sent: ^cause^.", "cause",
                                              e.getMessage()).struct());
            return XmlRpcCodec.writeResponse(fault, Answer.UNBOUNDED);
        }
    }

    private Answer control(String name, Params params, Answer.Room room) {
        Handler handler = controlMethods.get(name);
        if (handler == null) {
            return Answer.of(XmlRpcCodec.writeFault(FAULT_NO_METHOD, "No method " + CONTROL_PREFIX + name));
        }
        try {
            return respond(handler.call(params), room);
        } catch (ServerFault f) {
            return Answer.of(XmlRpcCodec.writeFault(FAULT_CONTROL, f.text() + " " + f.struct().get("parameter_list")));
        }
    }
}
