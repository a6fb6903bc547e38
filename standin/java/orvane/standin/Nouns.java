package orvane.standin;

import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

/** What the server reads from a noun struct: its URL, its legend, and copies of it. */
public final class Nouns {
    private Nouns() {}

    /** The legend a noun is listed in, by the classes named in its "Type". */
    public enum Legend { MESSAGES, FILES, PEOPLE, NONE }

    private static final String PREFIX = "com.vestrel.orvane.nouns.";
    static final String BASE_TYPE = PREFIX + "BaseNoun";

    public static String url(Map<String, Object> noun) {
        return noun.get("URL") instanceof String s && !s.isEmpty() ? s : null;
    }

    public static String requireUrl(Map<String, Object> noun, String what) throws ServerFault {
        String url = url(noun);
        if (url == null) {
            throw ServerFault.of("errNounWithoutUrl", "The ^noun^ has no URL.", "noun", what);
        }
        return url;
    }

    /** The most-derived class in "Type" decides; "Type" lists the classes most-derived first. */
    public static Legend legendOf(Map<String, Object> noun) {
        if (!(noun.get("Type") instanceof String type)) {
            return Legend.NONE;
        }
        for (String cls : type.split(";")) {
            switch (cls.trim()) {
            case PREFIX + "MailMessage":
                return Legend.MESSAGES;
            case PREFIX + "FileInstance":
            case PREFIX + "Folder":
                return Legend.FILES;
            case PREFIX + "Person":
            case PREFIX + "Group":
                return Legend.PEOPLE;
            default:
                break;
            }
        }
        return Legend.NONE;
    }

    /** Stored values are copied before they leave the lock, so a reply never sees a later change. */
    public static Object deepCopy(Object value) {
        // Nearly every value is a scalar, which is its own copy: this stays small enough to be
        // compiled at once into each caller, and the walk below runs only for a struct or array.
        return value instanceof Map<?, ?> || value instanceof List<?> ? copyOfContainer(value) : value;
    }

    private static Object copyOfContainer(Object value) {
        if (value instanceof Map<?, ?> map) {
            Map<String, Object> copy = new LinkedHashMap<>();
            for (Map.Entry<?, ?> e : map.entrySet()) {
                copy.put((String) e.getKey(), deepCopy(e.getValue()));
            }
            return copy;
        }
        if (value instanceof List<?> list) {
            List<Object> copy = new ArrayList<>(list.size());
            for (Object item : list) {
                copy.add(deepCopy(item));
            }
            return copy;
        }
        return value;
    }

    /**
     * A copy that surely has "Type": clients turn every noun they receive into an object by its
     * "Type" and fail on a noun without one.
     */
    public static Map<String, Object> withType(Map<String, Object> noun) {
        return copy(withTypeToRead(noun));
    }

    /**
     * The noun as {@link #withType} gives it, for reading only: the noun itself when it has a
     * "Type", so that a noun stored and then let go is not copied first.
     */
    public static Map<String, Object> withTypeToRead(Map<String, Object> noun) {
        if (noun.get("Type") instanceof String type && !type.isEmpty()) {
            return noun;
        }
        Map<String, Object> typed = new LinkedHashMap<>(noun);
        typed.put("Type", BASE_TYPE);
        return typed;
    }

    @SuppressWarnings("unchecked")
    public static Map<String, Object> copy(Map<String, Object> noun) {
        return (Map<String, Object>) deepCopy(noun);
    }
}
