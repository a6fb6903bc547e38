package orvane.standin;

import java.io.ByteArrayOutputStream;
import java.nio.BufferUnderflowException;
import java.nio.ByteBuffer;
import java.nio.charset.CharacterCodingException;
import java.nio.charset.CodingErrorAction;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

/**
 * The form a wire value takes in the database: a tag byte, then the value. Every type an answer
 * can carry comes back as the same type, with struct members in their order, so a stored noun
 * is answered byte for byte as it arrived.
 */
final class StoredValue {
    private StoredValue() {}

    /** Bytes the database gave back that are not a stored value. */
    static final class Malformed extends Exception {
        private static final long serialVersionUID = 1L;

        Malformed(String what) { super(what); }
    }

    private static final byte INT = 'i';
    private static final byte TRUE = 't';
    private static final byte FALSE = 'f';
    private static final byte DOUBLE = 'd';
    private static final byte STRING = 's';
    private static final byte DATE = 'D';
    private static final byte BYTES = 'b';
    private static final byte ARRAY = 'a';
    private static final byte STRUCT = 'm';

    static byte[] encode(Object value) {
        ByteArrayOutputStream out = new ByteArrayOutputStream(128);
        write(out, value, 0);
        return out.toByteArray();
    }

    static Object decode(byte[] bytes) throws Malformed {
        ByteBuffer in = ByteBuffer.wrap(bytes);
        try {
            Object value = read(in, 0);
            if (in.hasRemaining()) {
                throw new Malformed("bytes after the value");
            }
            return value;
        } catch (BufferUnderflowException e) {
            throw new Malformed("the value ends early");
        }
    }

    @SuppressWarnings("unchecked")
    static Map<String, Object> decodeStruct(byte[] bytes) throws Malformed {
        if (!(decode(bytes) instanceof Map<?, ?> struct)) {
            throw new Malformed("not a struct");
        }
        return (Map<String, Object>) struct;
    }

    private static void write(ByteArrayOutputStream out, Object value, int depth) {
        if (depth > XmlRpcCodec.MAX_DEPTH) {
            throw new IllegalArgumentException("value nested deeper than " + XmlRpcCodec.MAX_DEPTH);
        }
        if (value instanceof Integer i) {
            out.write(INT);
            writeInt(out, i);
        } else if (value instanceof Boolean b) {
            out.write(b ? TRUE : FALSE);
        } else if (value instanceof Double d) {
            out.write(DOUBLE);
            long bits = Double.doubleToRawLongBits(d);
            writeInt(out, (int) (bits >>> 32));
            writeInt(out, (int) bits);
        } else if (value instanceof String s) {
            out.write(STRING);
            writeText(out, s);
        } else if (value instanceof XmlRpcDate d) {
            out.write(DATE);
            writeText(out, d.text());
        } else if (value instanceof byte[] bytes) {
            out.write(BYTES);
            writeInt(out, bytes.length);
            out.write(bytes, 0, bytes.length);
        } else if (value instanceof List<?> list) {
            out.write(ARRAY);
            writeInt(out, list.size());
            for (Object item : list) {
                write(out, item, depth + 1);
            }
        } else if (value instanceof Map<?, ?> map) {
            out.write(STRUCT);
            writeInt(out, map.size());
            for (Map.Entry<?, ?> e : map.entrySet()) {
                writeText(out, (String) e.getKey());
                write(out, e.getValue(), depth + 1);
            }
        } else {
            throw new IllegalArgumentException("no stored form for " + value);
        }
    }

    private static Object read(ByteBuffer in, int depth) throws Malformed {
        if (depth > XmlRpcCodec.MAX_DEPTH) {
            throw new Malformed("value nested deeper than " + XmlRpcCodec.MAX_DEPTH);
        }
        byte tag = in.get();
        switch (tag) {
        case INT:
            return in.getInt();
        case TRUE:
            return Boolean.TRUE;
        case FALSE:
            return Boolean.FALSE;
        case DOUBLE:
            return Double.longBitsToDouble(in.getLong());
        case STRING:
            return readText(in);
        case DATE:
            return new XmlRpcDate(readText(in));
        case BYTES: {
            byte[] bytes = new byte[count(in, 1)];
            in.get(bytes);
            return bytes;
        }
        case ARRAY: {
            int n = count(in, 1);
            List<Object> list = new ArrayList<>(n);
            for (int i = 0; i < n; ++i) {
                list.add(read(in, depth + 1));
            }
            return list;
        }
        case STRUCT: {
            int n = count(in, 2);
            Map<String, Object> map = new LinkedHashMap<>();
            for (int i = 0; i < n; ++i) {
                String key = readText(in);
                map.put(key, read(in, depth + 1));
            }
            return map;
        }
        default:
            throw new Malformed("unknown tag " + (tag & 0xff));
        }
    }

    /** A length or item count, checked against the bytes left (each item takes at least minBytes). */
    private static int count(ByteBuffer in, int minBytes) throws Malformed {
        int n = in.getInt();
        if (n < 0 || (long) n * minBytes > in.remaining()) {
            throw new Malformed("a count of " + n + " with " + in.remaining() + " bytes left");
        }
        return n;
    }

    /**
     * Texts decode through String's own decoder, not a decoder made for each: a legend's part reads
     * thousands. That one puts U+FFFD in place of what is not UTF-8, so a text that shows one is
     * decoded again strictly, to tell a stored U+FFFD from bytes that are not UTF-8.
     */
    private static String readText(ByteBuffer in) throws Malformed {
        int length = count(in, 1);
        int from = in.position();
        in.position(from + length);
        String text = new String(in.array(), in.arrayOffset() + from, length, StandardCharsets.UTF_8);
        if (text.indexOf('\ufffd') < 0) {
            return text;
        }
        try {
            return StandardCharsets.UTF_8.newDecoder()
                .onMalformedInput(CodingErrorAction.REPORT)
                .onUnmappableCharacter(CodingErrorAction.REPORT)
                .decode(in.slice(from, length))
                .toString();
        } catch (CharacterCodingException e) {
            throw new Malformed("a text that is not UTF-8");
        }
    }

    private static void writeText(ByteArrayOutputStream out, String text) {
        byte[] bytes = text.getBytes(StandardCharsets.UTF_8);
        writeInt(out, bytes.length);
        out.write(bytes, 0, bytes.length);
    }

    private static void writeInt(ByteArrayOutputStream out, int value) {
        out.write(value >>> 24);
        out.write(value >>> 16);
        out.write(value >>> 8);
        out.write(value);
    }
}
