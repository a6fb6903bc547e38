package orvane.standin;

import java.util.LinkedHashMap;
import java.util.Map;

/**
 * An error that the data server answers as {fault: {...}}: the clients rebuild it as an error
 * object of its package and id, so both are stable names.
 */
public final class ServerFault extends Exception {
    private static final long serialVersionUID = 1L;

    /** Package of the errors that this server raises itself. */
    public static final String PACKAGE = "com.vestrel.vovavarozi";
    static final int SEVERITY_ERROR = 3;

    private final Map<String, Object> struct;

    private ServerFault(Map<String, Object> struct) {
        super(struct.get("package") + ":" + struct.get("id"));
        this.struct = struct;
    }

    /** A fault of this server's package with severity Error and named text parameters. */
    public static ServerFault of(String id, String text, String... nameValuePairs) {
        Map<String, Object> fault = new LinkedHashMap<>();
        fault.put("package", PACKAGE);
        fault.put("id", id);
        fault.put("severity", SEVERITY_ERROR);
        fault.put("default_string", text);
        Map<String, Object> parameters = new LinkedHashMap<>();
        for (int i = 0; i + 1 < nameValuePairs.length; i += 2) {
            parameters.put(nameValuePairs[i], nameValuePairs[i + 1]);
        }
        fault.put("parameter_list", parameters);
        return new ServerFault(fault);
    }

    /** A fault given whole (a scripted fault or a task error); "package" and "id" are required. */
    public static ServerFault fromStruct(Map<String, Object> struct) throws ServerFault {
        boolean named = struct.get("package") instanceof String && struct.get("id") instanceof String;
        boolean severityOk = !struct.containsKey("severity") || struct.get("severity") instanceof Integer;
        boolean textOk = !struct.containsKey("default_string") || struct.get("default_string") instanceof String;
        if (!named || !severityOk || !textOk) {
            throw badParameter("fault", "a fault struct with the strings package and id");
        }
        return new ServerFault(new LinkedHashMap<>(struct));
    }

    public static ServerFault badParameter(String name, String expected) {
        return of("errBadParameter", "The parameter ^name^ must be ^expected^.", "name", name, "expected",
                  expected);
    }

    public Map<String, Object> struct() { return struct; }

    /** The default text, or package:id when the fault has none. */
    public String text() {
        return struct.get("default_string") instanceof String s ? s : getMessage();
    }
}
