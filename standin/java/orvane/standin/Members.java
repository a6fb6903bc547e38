package orvane.standin;

import java.util.LinkedHashMap;
import java.util.Map;

/** Reading and writing one named value of a property struct, 64-bit values in their ":long" form. */
final class Members {
    private Members() {}

    /**
     * A 64-bit value arrives as the struct {":long": text} and is kept as the member key + ":long",
     * the form in which it goes back; any other value is kept under the key itself.
     */
    static void put(Map<String, Object> members, String key, Object value) throws ServerFault {
        members.remove(key);
        members.remove(key + ":long");
        if (!(value instanceof Map<?, ?> struct)) {
            members.put(key, Nouns.deepCopy(value));
            return;
        }
        if (struct.size() != 1 || !(struct.get(":long") instanceof String text) || !isDecimal(text)) {
            throw ServerFault.badParameter("value", "a scalar or a struct {\":long\": decimal text}");
        }
        members.put(key + ":long", text);
    }

    static Map<String, Object> get(Map<String, Object> members, String key) {
        Map<String, Object> result = new LinkedHashMap<>();
        for (String member : new String[] {key + ":long", key}) {
            if (members.containsKey(member)) {
                result.put(member, Nouns.deepCopy(members.get(member)));
                break;
            }
        }
        return result;
    }

    private static boolean isDecimal(String text) {
        try {
            Long.parseLong(text.trim());
            return true;
        } catch (NumberFormatException e) {
            return false;
        }
    }
}
