package orvane.standin;

import java.nio.charset.StandardCharsets;
import java.util.Base64;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

/**
 * Reads XML-RPC method calls and writes method responses.
 *
 * <p>Values are plain Java objects: Integer, Boolean, Double, String, {@link XmlRpcDate},
 * byte[], List (array) and Map (struct, insertion ordered). Long and null are refused on the
 * way out because the clients read neither i8 nor nil; 64-bit numbers travel as ":long"
 * strings instead.
 */
public final class XmlRpcCodec {
    /**
     * Values nested deeper than this are refused, read or written, so that neither can exhaust
     * the stack. A call's parameters count as one level, as an answer's array of them does, so
     * whatever a call may hold can be answered back.
     */
    static final int MAX_DEPTH = 64;
    /** Each value level takes a few elements (value, array, data), so this covers MAX_DEPTH. */
    static final int MAX_DOCUMENT_DEPTH = 4 * MAX_DEPTH + 8;
    // The tags around values, as bytes: an answer's markup is mostly these, once or more per value.
    private static final byte[] VALUE = Answer.markup("<value>");
    private static final byte[] VALUE_END = Answer.markup("</value>");
    private static final byte[] STRING = Answer.markup("<value><string>");
    private static final byte[] STRING_END = Answer.markup("</string></value>");
    private static final byte[] STRUCT = Answer.markup("<struct>");
    private static final byte[] STRUCT_END = Answer.markup("</struct>");
    private static final byte[] MEMBER = Answer.markup("<member><name>");
    private static final byte[] NAME_END = Answer.markup("</name>");
    private static final byte[] MEMBER_END = Answer.markup("</member>");
    private static final byte[] INT = Answer.markup("<int>");
    private static final byte[] INT_END = Answer.markup("</int>");
    private static final byte[] TRUE = Answer.markup("<boolean>1</boolean>");
    private static final byte[] FALSE = Answer.markup("<boolean>0</boolean>");
    private static final byte[] DOUBLE = Answer.markup("<double>");
    private static final byte[] DOUBLE_END = Answer.markup("</double>");
    private static final byte[] DATE = Answer.markup("<dateTime.iso8601>");
    private static final byte[] DATE_END = Answer.markup("</dateTime.iso8601>");
    private static final byte[] BASE64 = Answer.markup("<base64>");
    private static final byte[] BASE64_END = Answer.markup("</base64>");
    private static final byte[] ARRAY = Answer.markup("<array><data>");
    private static final byte[] ARRAY_END = Answer.markup("</data></array>");

    private XmlRpcCodec() {}

    /** A parsed methodCall. */
    public record MethodCall(String methodName, List<Object> params) {}

    /** The request could not be read as a methodCall. */
    public static final class MalformedCall extends Exception {
        private static final long serialVersionUID = 1L;

        MalformedCall(String message) { super(message); }
    }

    public static MethodCall parseCall(byte[] body) throws MalformedCall { return CallReader.read(body); }

    /** Throws IllegalArgumentException for a value that has no XML-RPC form or is nested too deeply. */
    public static byte[] writeResponse(Object value) { return writeResponse(value, Answer.UNBOUNDED).bytes(); }

    /**
     * The answer written into the room it is given; throws Answer.NoRoom when it does not fit, and
     * IllegalArgumentException as above or for a text that XML 1.0 cannot carry.
     */
    static Answer writeResponse(Object value, Answer.Room room) {
        return writeMethodResponse("<params><param>", value, "</param></params>", room);
    }

    public static byte[] writeFault(int code, String text) {
        Map<String, Object> fault = new LinkedHashMap<>();
        fault.put("faultCode", code);
        fault.put("faultString", Answer.carryable(text));
        return writeMethodResponse("<fault>", fault, "</fault>", Answer.UNBOUNDED).bytes();
    }

    private static Answer writeMethodResponse(String open, Object value, String close, Answer.Room room) {
        Answer out = new Answer(room);
        out.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?><methodResponse>").append(open);
        writeValue(out, value, 0);
        out.append(close).append("</methodResponse>");
        return out;
    }

    /** A scalar value of the given type from its element's text. */
    static Object scalar(String tag, String text) throws MalformedCall {
        switch (tag) {
        case "int":
        case "i4":
            return parseInt(text);
        case "boolean":
            return parseBoolean(text);
        case "double":
            return parseDouble(text);
        case "string":
            return text;
        case "dateTime.iso8601":
            return XmlRpcDate.parse(text.trim());
        case "base64":
            return parseBase64(text);
        default:
            throw new MalformedCall("unsupported value type " + tag);
        }
    }

    private static Integer parseInt(String text) throws MalformedCall {
        try {
            return Integer.valueOf(text.trim());
        } catch (NumberFormatException e) {
            throw new MalformedCall("bad int " + text);
        }
    }

    private static Boolean parseBoolean(String text) throws MalformedCall {
        switch (text.trim()) {
        case "1":
            return Boolean.TRUE;
        case "0":
            return Boolean.FALSE;
        default:
            throw new MalformedCall("bad boolean " + text);
        }
    }

    private static Double parseDouble(String text) throws MalformedCall {
        try {
            double d = Double.parseDouble(text.trim());
            if (Double.isNaN(d) || Double.isInfinite(d)) {
                throw new MalformedCall("bad double " + text);
            }
            return d;
        } catch (NumberFormatException e) {
            throw new MalformedCall("bad double " + text);
        }
    }

    /**
     * A double as XML-RPC writes one, with no exponent: the digits of Double.toString, which read
     * back as the same double, with the point moved by the exponent. Worked on the text, not
     * through BigDecimal, whose class set-up computes large powers on its first use (tens of
     * milliseconds on newer runtimes, at every start). NaN and the infinities have no XML-RPC
     * form: NumberFormatException.
     */
    static String plainDouble(double d) {
        if (Double.isNaN(d) || Double.isInfinite(d)) {
            throw new NumberFormatException("a double that is not a number: " + d);
        }
        if (d == 0) {
            return "0.0"; // also for -0.0: a decimal has no negative zero
        }
        String text = Double.toString(d);
        int exponentAt = text.indexOf('E');
        if (exponentAt < 0) {
            return text;
        }
        boolean negative = text.charAt(0) == '-';
        String mantissa = text.substring(negative ? 1 : 0, exponentAt);
        int pointAt = mantissa.indexOf('.');
        String digits = mantissa.substring(0, pointAt) + mantissa.substring(pointAt + 1);
        int newPointAt = pointAt + Integer.parseInt(text.substring(exponentAt + 1));
        StringBuilder plain = new StringBuilder(digits.length() + Math.abs(newPointAt) + 3);
        if (negative) {
            plain.append('-');
        }
        if (newPointAt <= 0) {
            plain.append("0.").append("0".repeat(-newPointAt)).append(digits);
        } else if (newPointAt >= digits.length()) {
            plain.append(digits).append("0".repeat(newPointAt - digits.length()));
        } else {
            plain.append(digits, 0, newPointAt).append('.').append(digits, newPointAt, digits.length());
        }
        return plain.toString();
    }

    private static byte[] parseBase64(String text) throws MalformedCall {
        try {
            return Base64.getMimeDecoder().decode(text.trim());
        } catch (IllegalArgumentException e) {
            throw new MalformedCall("bad base64");
        }
    }

    private static void writeValue(Answer out, Object value, int depth) {
        if (depth > MAX_DEPTH) {
            throw new IllegalArgumentException("value nested too deeply");
        }
        if (value instanceof String s) {
            // Most values are texts: their tags go in one piece each.
            out.append(STRING).appendText(s).append(STRING_END);
            return;
        }
        out.append(VALUE);
        if (value instanceof Map<?, ?> map) {
            out.append(STRUCT);
            for (Map.Entry<?, ?> e : map.entrySet()) {
                out.append(MEMBER).appendText((String) e.getKey()).append(NAME_END);
                writeValue(out, e.getValue(), depth + 1);
                out.append(MEMBER_END);
            }
            out.append(STRUCT_END);
        } else if (value instanceof Integer i) {
            out.append(INT).append(Integer.toString(i)).append(INT_END);
        } else if (value instanceof Boolean b) {
            out.append(b ? TRUE : FALSE);
        } else if (value instanceof Double d) {
            out.append(DOUBLE).append(plainDouble(d)).append(DOUBLE_END);
        } else if (value instanceof XmlRpcDate d) {
            out.append(DATE).append(d.text()).append(DATE_END);
        } else if (value instanceof byte[] bytes) {
            out.append(BASE64).append(Base64.getEncoder().encodeToString(bytes)).append(BASE64_END);
        } else if (value instanceof List<?> list) {
            out.append(ARRAY);
            for (Object item : list) {
                writeValue(out, item, depth + 1);
            }
            out.append(ARRAY_END);
        } else {
            String type = value == null ? "null" : value.getClass().getName();
            throw new IllegalArgumentException("no XML-RPC form for " + type);
        }
        out.append(VALUE_END);
    }
}
