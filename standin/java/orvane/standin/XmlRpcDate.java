package orvane.standin;

import java.time.LocalDateTime;
import java.time.format.DateTimeFormatter;
import java.util.regex.Pattern;

/**
 * A dateTime.iso8601 value as the clients write it: "YYYYMMDDTHH:MM:SS", no time zone
 * (fractions and a zone are accepted on input). The text
 * is kept as it arrived so that a stored date comes back unchanged.
 */
public record XmlRpcDate(String text) {
    private static final Pattern FORM = Pattern.compile("\\d{8}T\\d{2}:\\d{2}:\\d{2}(\\.\\d{1,9})?(Z|[+-]\\d{2}:?\\d{2})?");
    private static final DateTimeFormatter FORMAT = DateTimeFormatter.ofPattern("yyyyMMdd'T'HH:mm:ss");

    static XmlRpcDate parse(String text) throws XmlRpcCodec.MalformedCall {
        if (!FORM.matcher(text).matches()) {
            throw new XmlRpcCodec.MalformedCall("bad dateTime.iso8601 " + text);
        }
        return new XmlRpcDate(text);
    }

    static XmlRpcDate of(LocalDateTime time) { return new XmlRpcDate(FORMAT.format(time)); }
}
