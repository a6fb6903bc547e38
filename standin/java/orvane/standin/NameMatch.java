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

    static final int NONE = 0;
    static final int PREFIX = 1;
    static final int EXACT = 2;

    private final String wanted;

    NameMatch(String typed) { wanted = fold(typed.strip()); }

    boolean isEmpty() { return wanted.isEmpty(); }

    /** EXACT, PREFIX or NONE for a noun of the given legend. */
    int grade(Nouns.Legend legend, Map<String, Object> noun) {
        int grade = grade(noun.get("Name"));
        if (legend == Nouns.Legend.PEOPLE) {
            grade = Math.max(grade, grade(noun.get("EmailAddress")));
        }
        return grade;
    }

    /** The time that orders equal matches, as sortable text; empty when the noun has none. */
    static String recency(Nouns.Legend legend, Map<String, Object> noun) {
        Object time = switch (legend) {
        case MESSAGES -> noun.get("Date");
        case FILES -> noun.get("LastModified");
        default -> null;
        };
        return time instanceof XmlRpcDate date ? date.text() : "";
    }

    private int grade(Object value) {
        if (!(value instanceof String text)) {
            return NONE;
        }
        String folded = fold(text.strip());
        if (folded.equals(wanted)) {
            return EXACT;
        }
        return folded.startsWith(wanted) ? PREFIX : NONE;
    }

    private static String fold(String text) { return text.toLowerCase(Locale.ROOT); }
}
