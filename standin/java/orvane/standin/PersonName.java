package orvane.standin;

import java.util.Locale;
import java.util.Map;

/**
 * A person's display name against one that only repeats the person's address. Mail often writes a
 * recipient as the bare address, and mail software then names the person by it; the person's real
 * name, seen in another message, must replace such a name, and never the other way round, in
 * whichever order the messages come.
 */
final class PersonName {
    static final String KEY = "Name";

    private PersonName() {}

    /**
     * Whether a person stored as stored takes the name of incoming: a real name always replaces
     * one that is only the address (or none) and is never replaced by one; otherwise a name is
     * taken when the update is forced or none is stored.
     */
    static boolean taken(Map<String, Object> stored, Map<String, Object> incoming, boolean forceUpdate) {
        boolean storedReal = isReal(stored.get(KEY), stored, incoming);
        boolean incomingReal = isReal(incoming.get(KEY), stored, incoming);
        if (storedReal != incomingReal) {
            return incomingReal;
        }
        return forceUpdate || !stored.containsKey(KEY);
    }

    /** A name that is not empty and is not the address of either noun. */
    private static boolean isReal(Object name, Map<String, Object> stored, Map<String, Object> incoming) {
        if (!(name instanceof String text)) {
            return false;
        }
        String bare = bare(text);
        return !bare.isEmpty() && !bare.equals(address(stored)) && !bare.equals(address(incoming));
    }

    /** The noun's "EmailAddress" as a bare name would write it; null without one. */
    private static String address(Map<String, Object> noun) {
        return noun.get("EmailAddress") instanceof String address && !address.isBlank() ? bare(address) : null;
    }

    /** Without the blanks, quotes and angle brackets that mail puts around an address, in lower case. */
    private static String bare(String text) {
        int begin = 0;
        int end = text.length();
        while (begin < end && isWrapping(text.charAt(begin))) {
            ++begin;
        }
        while (end > begin && isWrapping(text.charAt(end - 1))) {
            --end;
        }
        return text.substring(begin, end).toLowerCase(Locale.ROOT);
    }

    private static boolean isWrapping(char c) {
        return Character.isWhitespace(c) || c == '"' || c == '\'' || c == '<' || c == '>';
    }
}
