package orvane.standin;

import java.util.Locale;
import java.util.Map;

/**
 * How well a stored noun answers a name typed in place of an item: a person by display name or
 * address, a message by subject, a file by name; the whole text before its beginning, letters
 * compared without case. Of equal matches the most recent wins: a message by its date, a file by
 * its last change, else the one stored last.
 */
final class NameMatch {
    /** The kinds in the order they are tried: a typed name is most often a person's. */
    static final Nouns.Legend[] ORDER = {Nouns.Legend.PEOPLE, Nouns.Legend.MESSAGES, Nouns.Legend.FILES};

    private final String wanted;

    NameMatch(String typed) { wanted = key(typed); }

    boolean isEmpty() { return wanted.isEmpty(); }

    /** The folded text, as stored and looked up; null for no text. */
    static String key(Object value) { return value instanceof String text ? fold(text.strip()) : null; }

    /** What every key that begins with the typed text sorts below; null when no text does. */
    String end() {
        int at = wanted.length();
        while (at > 0) {
            int last = wanted.codePointBefore(at);
            at -= Character.charCount(last);
            if (last < Character.MAX_CODE_POINT) {
                // Keys are compared as UTF-8, in the order of their code points.
                int next = last + 1 == Character.MIN_SURROGATE ? Character.MAX_SURROGATE + 1 : last + 1;
                return wanted.substring(0, at) + new String(Character.toChars(next));
            }
        }
        return null;
    }

    String wanted() { return wanted; }

    /** The time that orders equal matches, as sortable text; empty when the noun has none. */
    static String recency(Nouns.Legend legend, Map<String, Object> noun) {
        Object time = switch (legend) {
        case MESSAGES -> noun.get("Date");
        case FILES -> noun.get("LastModified");
        default -> null;
        };
        return time instanceof XmlRpcDate date ? date.text() : "";
    }

    private static String fold(String text) { return text.toLowerCase(Locale.ROOT); }
}
