package com.vestrel.orvane.vovavarozi;

import com.vestrel.orvane.nouns.BaseNoun;
import com.vestrel.orvane.nouns.MailMessage;
import com.vestrel.orvane.nouns.NounFactory;
import com.vestrel.orvane.nouns.Person;
import java.nio.charset.StandardCharsets;
import java.util.Calendar;
import java.util.Hashtable;
import java.util.Vector;

/**
 * A crawled message with its sender, recipients and attachments as the mail agent's native
 * library packs them into one block: an array of the message's struct, the sender's (nil when
 * there is none), an array of the recipients' and one of the attachments'. Each struct becomes
 * the Java noun the library would otherwise have built value by value, and a person is handed
 * back from the crawl's cache as the library's own look-up would.
 */
public record PackedMail(MailMessage message, Person sender, Vector<Object> recipients,
                         Vector<Object> attachments) {
    // The value kinds of the packed form.
    private static final int INT = 0;
    private static final int BOOL = 1;
    private static final int DATETIME = 3;
    private static final int STRING = 4;
    private static final int ARRAY = 6;
    private static final int STRUCT = 7;
    private static final int NIL = 9;
    private static final int I8 = 10;

    /** The block is the library's own, made in this process: anything else is a fault of it. */
    public static PackedMail read(byte[] block, StringCache people) {
        Reader in = new Reader(block);
        in.expect(ARRAY);
        if (in.number() != 4) {
            throw new IllegalArgumentException("a packed message holds four parts");
        }
        BaseNoun message = NounFactory.fromHashtable(in.struct());
        if (!(message instanceof MailMessage mail)) {
            throw new IllegalArgumentException("the packed message is no MailMessage");
        }
        Person sender = null;
        if (in.peek() == NIL) {
            in.expect(NIL);
        } else {
            sender = person(in.struct(), people);
        }
        Vector<Object> recipients = new Vector<>();
        in.expect(ARRAY);
        for (long n = in.number(); n > 0; --n) {
            recipients.add(person(in.struct(), people));
        }
        Vector<Object> attachments = new Vector<>();
        in.expect(ARRAY);
        for (long n = in.number(); n > 0; --n) {
            attachments.add(NounFactory.fromHashtable(in.struct()));
        }
        if (in.at != block.length) {
            throw new IllegalArgumentException("bytes after the packed message");
        }
        return new PackedMail(mail, sender, recipients, attachments);
    }

    /**
     * The person met before under the same URL and name, else a new one, kept for the next
     * message: the key is the one the library's own look-up uses.
     */
    private static Person person(Hashtable<String, Object> table, StringCache people) {
        String key = null;
        if (table.containsKey("URL")) {
            String url = table.get("URL") instanceof String s ? s : "";
            String name = table.get("Name") instanceof String s ? s : "";
            key = url + "\n" + name;
        }
        BaseNoun cached = people.getValue(key);
        if (cached == null) {
            cached = NounFactory.fromHashtable(table);
            people.insertValue(key, cached);
        }
        if (!(cached instanceof Person person)) {
            throw new IllegalArgumentException("a packed sender or recipient is no Person");
        }
        return person;
    }

    private static final class Reader {
        private final byte[] bytes;
        private int at;

        Reader(byte[] bytes) { this.bytes = bytes; }

        int peek() {
            if (at >= bytes.length) {
                throw new IllegalArgumentException("the packed message ends early");
            }
            return bytes[at] & 0xff;
        }

        void expect(int kind) {
            if (peek() != kind) {
                throw new IllegalArgumentException("a packed " + kind + " expected, " + peek() + " found");
            }
            ++at;
        }

        /** Seven bits a byte, the lowest first. */
        long number() {
            long value = 0;
            for (int shift = 0; shift < 64; shift += 7) {
                int b = peek();
                ++at;
                value |= (long) (b & 0x7f) << shift;
                if ((b & 0x80) == 0) {
                    return value;
                }
            }
            throw new IllegalArgumentException("a packed number too long");
        }

        long signedNumber() {
            long n = number();
            return (n >>> 1) ^ -(n & 1);
        }

        String text() {
            long length = number();
            if (length > bytes.length - at) {
                throw new IllegalArgumentException("a packed text past the block's end");
            }
            String text = new String(bytes, at, (int) length, StandardCharsets.UTF_8);
            at += (int) length;
            return text;
        }

        /** A struct's members by their names written out, as Java values. */
        Hashtable<String, Object> struct() {
            expect(STRUCT);
            Hashtable<String, Object> table = new Hashtable<>();
            for (long n = number(); n > 0; --n) {
                if (number() != 0) {
                    throw new IllegalArgumentException("a packed member name not written out");
                }
                String name = text();
                table.put(name, value());
            }
            return table;
        }

        Object value() {
            int kind = peek();
            ++at;
            switch (kind) {
            case INT:
            case I8:
                return signedNumber();
            case BOOL:
                return number() != 0;
            case STRING:
                return text();
            case DATETIME: {
                // As the library's Java dates were made: the fields in this zone's calendar.
                int[] f = new int[7];
                for (int i = 0; i < f.length; ++i) {
                    f[i] = (int) number();
                }
                Calendar calendar = Calendar.getInstance();
                calendar.clear();
                calendar.set(f[0], f[1] - 1, f[2], f[3], f[4], f[5]);
                return calendar.getTime();
            }
            default:
                throw new IllegalArgumentException("a packed value of kind " + kind);
            }
        }
    }
}
