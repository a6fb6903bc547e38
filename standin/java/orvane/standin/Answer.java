package orvane.standin;

import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.channels.WritableByteChannel;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

/**
 * An answer as it is written: UTF-8 bytes in chunks, each taken from the call's room before it is
 * filled, so that an answer far larger than its call never has to be held in one piece, and one
 * that does not fit is given up before it fills the heap. Only characters that XML 1.0 can carry
 * are written.
 */
final class Answer {
    static final int CHUNK_BYTES = 64 * 1024;
    private static final int BLOCK_CHARS = 512;
    private static final ThreadLocal<ByteBuffer> OUT =
        ThreadLocal.withInitial(() -> ByteBuffer.allocateDirect(CHUNK_BYTES));
    /** ASCII characters written as they are: in markup all, in text all but controls and markup characters. */
    private static final boolean[] PLAIN_IN_MARKUP = new boolean[0x80];
    private static final boolean[] PLAIN_IN_TEXT = new boolean[0x80];

    static {
        Arrays.fill(PLAIN_IN_MARKUP, true);
        for (char c = 0x20; c < 0x80; c++) {
            PLAIN_IN_TEXT[c] = c != '&' && c != '<' && c != '>';
        }
    }

    /** Where the memory for an answer comes from. */
    interface Room {
        /** Takes room for this many more bytes; false when there is none. */
        boolean take(int bytes);
    }

    static final Room UNBOUNDED = bytes -> true;

    /** The answer did not fit in its room. */
    static final class NoRoom extends RuntimeException {
        private static final long serialVersionUID = 1L;

        NoRoom() { super("no room for the answer", null, false, false); }
    }

    private final Room room;
    private final List<byte[]> chunks = new ArrayList<>();
    private byte[] current = new byte[0];
    private int at;
    private long size;
    private char[] block;

    Answer(Room room) { this.room = room; }

    /** A short answer that is already written. */
    static Answer of(byte[] bytes) {
        Answer answer = new Answer(UNBOUNDED);
        answer.chunks.add(bytes);
        answer.current = bytes;
        answer.at = bytes.length;
        answer.size = bytes.length;
        return answer;
    }

    long size() { return size; }

    /** Markup and other text that is known to need no escaping. */
    Answer append(String text) { return write(text, false); }

    /**
     * Markup given as its ASCII bytes, copied as it is: most of an answer's markup is a few fixed
     * tags around each value, which then cost no more than their bytes.
     */
    Answer append(byte[] ascii) {
        int from = 0;
        while (from < ascii.length) {
            if (at == current.length) {
                nextChunk();
            }
            int n = Math.min(ascii.length - from, current.length - at);
            System.arraycopy(ascii, from, current, at, n);
            at += n;
            size += n;
            from += n;
        }
        return this;
    }

    /** Markup's ASCII bytes, for {@link #append(byte[])}. */
    static byte[] markup(String ascii) { return ascii.getBytes(StandardCharsets.US_ASCII); }

    /** Text content: markup characters escaped; a character XML 1.0 cannot carry is refused. */
    Answer appendText(String text) { return write(text, true); }

    /**
     * The text's characters are taken a block at a time into an array, and runs of characters that
     * are written as they are (in text, all but markup characters and controls) are encoded from it
     * straight into the chunk; escapes, characters of three or four bytes and those that end a
     * chunk go one at a time. Most of an answer is such runs: a character at a time through
     * String.charAt and putByte made writing a long legend's parts the server's largest cost.
     */
    private Answer write(String text, boolean escaping) {
        if (block == null) {
            block = new char[BLOCK_CHARS];
        }
        int start = 0;
        while (start < text.length()) {
            int n = Math.min(BLOCK_CHARS, text.length() - start);
            text.getChars(start, start + n, block, 0);
            int k = 0;
            while (k < n) {
                k = copyPlain(k, n, escaping);
                if (k < n) {
                    // A surrogate pair may end in the next block: k is then n + 1.
                    int i = start + k;
                    k = (escaping ? appendTextCharacter(text, i) : appendCharacter(text, i)) - start;
                }
            }
            start += k;
        }
        return this;
    }

    /**
     * Encodes the block's run from k on of characters below U+0800 that need no escape, as far as
     * each fits whole in the chunk; answers where it stopped. None of them is a surrogate, and XML
     * 1.0 carries all of them but controls.
     */
    private int copyPlain(int k, int n, boolean escaping) {
        byte[] chunk = current;
        char[] chars = block;
        boolean[] plain = escaping ? PLAIN_IN_TEXT : PLAIN_IN_MARKUP;
        int to = at;
        while (k < n) {
            // A run of ASCII, as far as the chunk has room for it.
            int end = Math.min(n, k + (chunk.length - to));
            char c = 0;
            while (k < end && (c = chars[k]) < 0x80 && plain[c]) {
                chunk[to++] = (byte) c;
                ++k;
            }
            if (k == end || c < 0x80 || c >= 0x800 || chunk.length - to < 2) {
                break;
            }
            chunk[to++] = (byte) (0xc0 | (c >> 6));
            chunk[to++] = (byte) (0x80 | (c & 0x3f));
            ++k;
        }
        size += to - at;
        at = to;
        return k;
    }

    /** Writes the markup's character at i; answers the index after it. */
    private int appendCharacter(String text, int i) {
        put(text.charAt(i), text, i);
        return i + (Character.isHighSurrogate(text.charAt(i)) ? 2 : 1);
    }

    /** Writes the text's character at i (escaped, or refused); answers the index after it. */
    private int appendTextCharacter(String text, int i) {
        char c = text.charAt(i);
        switch (c) {
        case '&' -> putAscii("&amp;");
        case '<' -> putAscii("&lt;");
        case '>' -> putAscii("&gt;");
        case '\r' -> putAscii("&#13;");
        default -> {
            if (!allowed(text, i)) {
                throw new IllegalArgumentException(
                    String.format("a text holds U+%04X, which XML 1.0 cannot carry", text.codePointAt(i)));
            }
            put(c, text, i);
            if (Character.isHighSurrogate(c)) {
                return i + 2;
            }
        }
        }
        return i + 1;
    }

    /** The text with each character XML 1.0 cannot carry replaced by U+FFFD, for texts of faults. */
    static String carryable(String text) {
        StringBuilder out = new StringBuilder(text.length());
        for (int i = 0; i < text.length(); i++) {
            boolean pair = Character.isHighSurrogate(text.charAt(i)) && allowed(text, i);
            out.append(allowed(text, i) ? text.charAt(i) : '\ufffd');
            if (pair) {
                out.append(text.charAt(++i));
            }
        }
        return out.toString();
    }

    /** Tab, line ends, and every character from the blank on but lone surrogates, U+FFFE and U+FFFF. */
    private static boolean allowed(String text, int i) {
        char c = text.charAt(i);
        if (Character.isHighSurrogate(c)) {
            return i + 1 < text.length() && Character.isLowSurrogate(text.charAt(i + 1));
        }
        if (Character.isLowSurrogate(c)) {
            return false;
        }
        return c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c != 0xfffe && c != 0xffff);
    }

    private void put(char c, String text, int i) {
        if (c < 0x80) {
            putByte(c);
        } else if (c < 0x800) {
            putByte(0xc0 | (c >> 6));
            putByte(0x80 | (c & 0x3f));
        } else if (Character.isHighSurrogate(c) && i + 1 < text.length()
                   && Character.isLowSurrogate(text.charAt(i + 1))) {
            int cp = Character.toCodePoint(c, text.charAt(i + 1));
            putByte(0xf0 | (cp >> 18));
            putByte(0x80 | ((cp >> 12) & 0x3f));
            putByte(0x80 | ((cp >> 6) & 0x3f));
            putByte(0x80 | (cp & 0x3f));
        } else {
            putByte(0xe0 | (c >> 12));
            putByte(0x80 | ((c >> 6) & 0x3f));
            putByte(0x80 | (c & 0x3f));
        }
    }

    /** An escape, byte by byte: write's block holds the text being escaped. */
    private void putAscii(String escape) {
        for (int i = 0; i < escape.length(); i++) {
            putByte(escape.charAt(i));
        }
    }

    private void putByte(int b) {
        if (at == current.length) {
            nextChunk();
        }
        current[at++] = (byte) b;
        size++;
    }

    /** Taken only once a byte has to go into it: an answer that fills its last chunk takes no more. */
    private void nextChunk() {
        if (!room.take(CHUNK_BYTES)) {
            throw new NoRoom();
        }
        current = new byte[CHUNK_BYTES];
        chunks.add(current);
        at = 0;
    }

    /** The whole answer in one piece. */
    byte[] bytes() {
        byte[] all = new byte[(int) size];
        int offset = 0;
        for (int i = 0; i < chunks.size(); i++) {
            byte[] chunk = chunks.get(i);
            int length = i == chunks.size() - 1 ? at : chunk.length;
            System.arraycopy(chunk, 0, all, offset, length);
            offset += length;
        }
        return all;
    }

    /**
     * Writes the answer after a head, without joining its chunks, through one direct buffer of the
     * writing thread. A heap buffer written to a socket is copied into a temporary direct buffer
     * that the thread then keeps, one for each buffer of a gathering write: the chunks written at
     * once would hold each worker's largest answer outside the heap for the worker's life.
     */
    void writeTo(WritableByteChannel channel, byte[] head) throws IOException {
        ByteBuffer out = OUT.get();
        out.clear();
        put(channel, out, head, head.length);
        for (int i = 0; i < chunks.size(); i++) {
            put(channel, out, chunks.get(i), i == chunks.size() - 1 ? at : chunks.get(i).length);
        }
        flush(channel, out);
    }

    private static void put(WritableByteChannel channel, ByteBuffer out, byte[] bytes, int length) throws IOException {
        int offset = 0;
        while (offset < length) {
            if (!out.hasRemaining()) {
                flush(channel, out);
            }
            int n = Math.min(length - offset, out.remaining());
            out.put(bytes, offset, n);
            offset += n;
        }
    }

    private static void flush(WritableByteChannel channel, ByteBuffer out) throws IOException {
        out.flip();
        while (out.hasRemaining()) {
            channel.write(out);
        }
        out.clear();
    }
}
