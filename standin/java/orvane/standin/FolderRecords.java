package orvane.standin;

import java.util.ArrayList;
import java.util.List;

/**
 * The folder records of the mail agent's folder properties ("TrollFolders"): records parted by
 * ";", their fields (name, path, entry identifier, ...) by "#", a backslash keeping the character
 * after it. Any text reads; what is not a record yields nothing.
 */
final class FolderRecords {
    private FolderRecords() {}

    /** The entry identifier, in hexadecimal, of each record that has one. */
    static List<String> entryIds(String text) {
        List<String> ids = new ArrayList<>();
        for (String record : split(text, ';')) {
            List<String> fields = split(record, '#');
            if (fields.size() > 2 && !fields.get(2).isEmpty()) {
                ids.add(fields.get(2));
            }
        }
        return ids;
    }

    /** The parts of the text between separators that no backslash keeps, each without its escapes. */
    static List<String> split(String text, char separator) {
        List<String> parts = new ArrayList<>();
        StringBuilder part = new StringBuilder();
        for (int i = 0; i < text.length(); ++i) {
            char c = text.charAt(i);
            if (c == '\\' && i + 1 < text.length()) {
                part.append(text.charAt(++i));
            } else if (c == separator) {
                parts.add(part.toString());
                part.setLength(0);
            } else {
                part.append(c);
            }
        }
        parts.add(part.toString());
        return parts;
    }
}
