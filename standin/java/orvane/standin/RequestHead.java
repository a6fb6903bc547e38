package orvane.standin;

import java.net.URI;
import java.net.URISyntaxException;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Locale;
import java.util.Map;

/** The request line and header fields of one HTTP request, read before any byte of its body. */
final class RequestHead {
    /** The head could not be read as an HTTP/1.x request. */
    static final class Malformed extends Exception {
        private static final long serialVersionUID = 1L;

        Malformed(String message) { super(message); }
    }

    final String method;
    /** The target's path, its escapes decoded. */
    final String path;
    final boolean http11;
    private final Map<String, List<String>> fields;

    private RequestHead(String method, String path, boolean http11, Map<String, List<String>> fields) {
        this.method = method;
        this.path = path;
        this.http11 = http11;
        this.fields = fields;
    }

    /**
     * Where the head that starts the buffer ends: the index just past its empty line (lines may end
     * in CRLF or a bare LF), or -1 while it is not all there.
     */
    static int end(byte[] buffer, int length) {
        for (int i = 0; i < length; i++) {
            if (buffer[i] != '\n') {
                continue;
            }
            if (i + 1 < length && buffer[i + 1] == '\n') {
                return i + 2;
            }
            if (i + 2 < length && buffer[i + 1] == '\r' && buffer[i + 2] == '\n') {
                return i + 3;
            }
        }
        return -1;
    }

    /** Reads the head in the first length bytes, its empty line included. */
    static RequestHead parse(byte[] buffer, int length) throws Malformed {
        String[] lines = new String(buffer, 0, length, StandardCharsets.ISO_8859_1).split("\r?\n");
        if (lines.length == 0) {
            throw new Malformed("no request line");
        }
        String[] parts = lines[0].split(" ", -1);
        if (parts.length != 3 || !isToken(parts[0]) || !parts[2].startsWith("HTTP/1.")) {
            throw new Malformed("bad request line");
        }
        Map<String, List<String>> fields = new HashMap<>();
        for (int i = 1; i < lines.length; i++) {
            String line = lines[i];
            int colon = line.indexOf(':');
            if (colon <= 0 || !isToken(line.substring(0, colon))) {
                throw new Malformed("bad header line");
            }
            fields.computeIfAbsent(line.substring(0, colon).toLowerCase(Locale.ROOT), k -> new ArrayList<>())
                .add(line.substring(colon + 1).trim());
        }
        return new RequestHead(parts[0], pathOf(parts[1]), parts[2].equals("HTTP/1.1"), fields);
    }

    private static String pathOf(String target) throws Malformed {
        try {
            String path = new URI(target).getPath();
            if (path == null || !path.startsWith("/")) {
                throw new Malformed("bad target");
            }
            return path;
        } catch (URISyntaxException e) {
            throw new Malformed("bad target");
        }
    }

    private static boolean isToken(String text) {
        if (text.isEmpty()) {
            return false;
        }
        for (int i = 0; i < text.length(); i++) {
            char c = text.charAt(i);
            if (c <= ' ' || c >= 0x7f || "()<>@,;:\\\"/[]?={}".indexOf(c) >= 0) {
                return false;
            }
        }
        return true;
    }

    /** The values of a header field, in order; empty when there is none. */
    List<String> all(String name) { return fields.getOrDefault(name.toLowerCase(Locale.ROOT), List.of()); }

    /** The first value of a header field, or null. */
    String first(String name) {
        List<String> values = all(name);
        return values.isEmpty() ? null : values.get(0);
    }

    boolean has(String name) { return !all(name).isEmpty(); }

    /** Whether the client asks to keep the connection for another request. */
    boolean keepsConnection() {
        boolean close = false;
        boolean keepAlive = false;
        for (String value : all("Connection")) {
            for (String token : value.split(",")) {
                close |= token.trim().equalsIgnoreCase("close");
                keepAlive |= token.trim().equalsIgnoreCase("keep-alive");
            }
        }
        return !close && (http11 || keepAlive);
    }
}
