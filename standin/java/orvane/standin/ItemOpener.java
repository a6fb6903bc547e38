package orvane.standin;

import com.vestrel.OrvaneException;
import com.vestrel.file.FileAgentWin;
import java.io.ByteArrayOutputStream;
import java.nio.charset.StandardCharsets;
import java.util.LinkedHashMap;
import java.util.Map;

/**
 * Opens an item for the user through the agent that owns its kind, and fills in what only that
 * agent knows: a message, an attachment or a person goes to the e-mail agent's native library, a
 * file to the file agent's. A server whose mail is scripted opens nothing and only checks that
 * the item is known.
 */
final class ItemOpener {
    static final String ATTACHMENT_SCHEME = "outlook_file:";
    static final String BODY_TEXT = "BodyText";
    static final String FILE_SCHEME = "file://";

    private final ServerState state;
    private final boolean natives;
    private FileAgentWin fileAgent;

    ItemOpener(ServerState state, boolean natives) {
        this.state = state;
        this.natives = natives;
    }

    /** Opens the stored noun; a failure is the fault of the agent's library. */
    void open(Map<String, Object> noun) throws ServerFault {
        if (!natives) {
            return;
        }
        String url = Nouns.url(noun);
        try {
            switch (Nouns.legendOf(noun)) {
            case MESSAGES -> mailAgent(url).openMailMessage(url);
            case PEOPLE -> mailAgent(url).openContact(url, noun.get("Name") instanceof String n ? n : "");
            case FILES -> {
                if (url.startsWith(ATTACHMENT_SCHEME)) {
                    mailAgent(url).openFile(url);
                } else {
                    fileAgent().openFile(fileToOpen(url, noun.get("Path") instanceof String p ? p : null));
                }
            }
            case NONE -> {}
            }
        } catch (ServerFault f) {
            throw f;
        } catch (UnsatisfiedLinkError e) {
            throw ServerFault.of("errAgentLibraryMissing", "The library that opens ^url^ is not loaded: ^reason^.",
                                 "url", url, "reason", String.valueOf(e.getMessage()));
        } catch (Exception e) {
            throw fault(e);
        }
    }

    /**
     * What the file agent opens: the noun's URL when it names the path, since its escapes keep the
     * name's exact bytes where the path text has lost them (a name that is not UTF-8 reads with
     * U+FFFD in it); else the path.
     */
    static String fileToOpen(String url, String path) {
        byte[] bytes = fileUrlBytes(url);
        if (bytes == null) {
            return path == null ? "" : path;
        }
        return path == null || path.equals(new String(bytes, StandardCharsets.UTF_8)) ? url : path;
    }

    /**
     * The path bytes of a file noun's URL in the form the native side makes: every ASCII letter
     * after "file://" rotated by 13, and bytes other than plain ones escaped; null for another URL.
     */
    static byte[] fileUrlBytes(String url) {
        if (url == null || !url.startsWith(FILE_SCHEME)) {
            return null;
        }
        String rest = rotate13(url.substring(FILE_SCHEME.length()));
        if (!rest.startsWith("/")) {
            return null;
        }
        ByteArrayOutputStream out = new ByteArrayOutputStream(rest.length());
        for (int i = 0; i < rest.length(); i++) {
            char c = rest.charAt(i);
            int high = i + 2 < rest.length() ? Character.digit(rest.charAt(i + 1), 16) : -1;
            int low = i + 2 < rest.length() ? Character.digit(rest.charAt(i + 2), 16) : -1;
            if (c == '%' && high >= 0 && low >= 0) {
                if (high == 0 && low == 0) {
                    return null; // no path holds a NUL
                }
                out.write(high * 16 + low);
                i += 2;
            } else {
                out.writeBytes(String.valueOf(c).getBytes(StandardCharsets.UTF_8));
            }
        }
        return out.toByteArray();
    }

    private static String rotate13(String text) {
        StringBuilder out = new StringBuilder(text.length());
        for (int i = 0; i < text.length(); i++) {
            char c = text.charAt(i);
            if (c >= 'a' && c <= 'z') {
                c = (char) ('a' + (c - 'a' + 13) % 26);
            } else if (c >= 'A' && c <= 'Z') {
                c = (char) ('A' + (c - 'A' + 13) % 26);
            }
            out.append(c);
        }
        return out.toString();
    }

    /**
     * The stored noun; a message the mail stores still hold comes with its whole body text, which
     * the legend shows when a preview is expanded.
     */
    Map<String, Object> full(Map<String, Object> noun) throws ServerFault {
        MailAgent mail = natives ? state.mailAgent() : null;
        if (mail == null || Nouns.legendOf(noun) != Nouns.Legend.MESSAGES) {
            return noun;
        }
        String url = Nouns.url(noun);
        try {
            String text = mail.getValidMessageText(url);
            if (text != null) {
                noun.put(BODY_TEXT, text);
            }
            return noun;
        } catch (Exception e) {
            throw fault(e);
        }
    }

    /**
     * The e-mail agent that owns the item. Without one (no mail profile, or its library would not
     * load, as the log says) the item cannot open, and the user is told so rather than seeing
     * nothing happen.
     */
    private MailAgent mailAgent(String url) throws ServerFault {
        MailAgent mail = state.mailAgent();
        if (mail == null) {
            throw ServerFault.of("errNoEmailAgent", "No e-mail agent is running to open ^url^.", "url", url);
        }
        return mail;
    }

    private synchronized FileAgentWin fileAgent() {
        if (fileAgent == null) {
            fileAgent = new FileAgentWin();
        }
        return fileAgent;
    }

    /**
     * The library's error as the fault the clients rebuild: its package, id, severity and text, and
     * its causes in turn, whose innermost says in the user's terms what failed.
     */
    static ServerFault fault(Exception e) throws ServerFault {
        if (!(e instanceof OrvaneException o) || o.getPackage() == null || o.getID() == null) {
            return ServerFault.of("errAgentFailed", "The agent failed: ^reason^.", "reason", String.valueOf(e));
        }
        return ServerFault.fromStruct(faultStruct(o, 0));
    }

    /** Causes deeper than this are left out: a chain that long is no help to anyone. */
    private static final int DEEPEST_CAUSE = 8;

    private static Map<String, Object> faultStruct(OrvaneException o, int depth) {
        Map<String, Object> struct = new LinkedHashMap<>();
        struct.put("package", o.getPackage());
        struct.put("id", o.getID());
        struct.put("severity", o.getSeverity());
        struct.put("default_string", o.getMessage() == null ? "" : o.getMessage());
        Map<String, Object> parameters = new LinkedHashMap<>();
        o.getParamList().forEach((k, v) -> parameters.put(String.valueOf(k), String.valueOf(v)));
        struct.put("parameter_list", parameters);
        if (depth < DEEPEST_CAUSE && o.getSourceException() instanceof OrvaneException cause
            && cause != o && cause.getPackage() != null && cause.getID() != null) {
            struct.put("previous_error", faultStruct(cause, depth + 1));
        }
        return struct;
    }
}
