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

    public byte[] dispatch(byte[] body) {
        XmlRpcCodec.MethodCall call;
        try {
            call = XmlRpcCodec.parseCall(body);
        } catch (XmlRpcCodec.MalformedCall e) {
            return XmlRpcCodec.writeFault(FAULT_NOT_XMLRPC, "Malformed XML-RPC request: " + e.getMessage());
        }
        String name = call.methodName();
        Params params = new Params(call.params());
        if (name.startsWith(CONTROL_PREFIX) && !controlMethods.isEmpty()) {
            return control(name.substring(CONTROL_PREFIX.length()), params);
        }
        state.log.call(name, call.params());
        if (name.equals(ECHO)) {
            ServerFault scripted = state.faults.take(name);
            return scripted == null ? respond(call.params()) : XmlRpcCodec.writeFault(FAULT_SCRIPTED, scripted.text());
        }
        if (name.startsWith(INTERFACE_PREFIX)) {
            return answer(operation(name, params));
        }
        return XmlRpcCodec.writeFault(FAULT_NO_METHOD, "No method " + name);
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
            answer.put("success", handler instanceof AgentCall ? handler.call(params)
                                                                : state.db.call(() -> handler.call(params)));
        } catch (ServerFault f) {
            answer.put("fault", f.struct());
        } catch (RuntimeException e) {
            e.printStackTrace();
            answer.put("fault", ServerFault.of("errInternal", "The server failed: ^cause^.", "cause",
                                               String.valueOf(e)).struct());
        }
        return answer;
    }

    /** The response, or an XML-RPC fault when the value cannot be written. */
    private static byte[] respond(Object value) {
        try {
            return XmlRpcCodec.writeResponse(value);
        } catch (IllegalArgumentException e) {
            return XmlRpcCodec.writeFault(FAULT_NOT_WRITABLE, "The answer cannot be sent: " + e.getMessage());
        }
    }

    /** An interface method's answer; one that cannot be written becomes its fault answer. */
    private static byte[] answer(Map<String, Object> answer) {
        try {
            return XmlRpcCodec.writeResponse(answer);
        } catch (IllegalArgumentException e) {
            Map<String, Object> fault = new LinkedHashMap<>();
            fault.put("fault", ServerFault.of("errAnswerNotWritable", "The answer cannot be sent: ^cause^.", "cause",
                                              e.getMessage()).struct());
            return XmlRpcCodec.writeResponse(fault);
        }
    }

    private byte[] control(String name, Params params) {
        Handler handler = controlMethods.get(name);
        if (handler == null) {
            return XmlRpcCodec.writeFault(FAULT_NO_METHOD, "No method " + CONTROL_PREFIX + name);
        }
        try {
            return respond(handler.call(params));
        } catch (ServerFault f) {
            return XmlRpcCodec.writeFault(FAULT_CONTROL, f.text() + " " + f.struct().get("parameter_list"));
        }
    }
}
