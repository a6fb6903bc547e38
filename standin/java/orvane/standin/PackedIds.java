package orvane.standin;

import java.io.ByteArrayOutputStream;

/**
 * Row ids kept as the differences between neighbours, each in as few bytes as it needs: a legend's
 * ids mostly follow the order in which their nouns were stored, so an id takes one or two bytes
 * instead of eight. Read in order part by part, each slice goes on from where the last one ended.
 */
final class PackedIds {
    private final byte[] bytes;
    private final int count;
    /** Where the next slice in order starts: its index, byte offset and the id before it. */
    private int cursorIndex;
    private int cursorOffset;
    private long cursorPrevious;

    private PackedIds(byte[] bytes, int count) {
        this.bytes = bytes;
        this.count = count;
    }

    static PackedIds of(long[] ids) {
        ByteArrayOutputStream out = new ByteArrayOutputStream(ids.length + 16);
        long previous = 0;
        for (long id : ids) {
            long delta = id - previous;
            previous = id;
            long zigzag = (delta << 1) ^ (delta >> 63);
            while ((zigzag & ~0x7FL) != 0) {
                out.write((int) ((zigzag & 0x7F) | 0x80));
                zigzag >>>= 7;
            }
            out.write((int) zigzag);
        }
        return new PackedIds(out.toByteArray(), ids.length);
    }

    int size() { return count; }

    /** What the ids take on the heap, near enough. */
    long heapBytes() { return bytes.length + 48L; }

    /** The ids [from, to), from and to within [0, size()]. */
    synchronized long[] slice(int from, int to) {
        if (from < cursorIndex) {
            cursorIndex = 0;
            cursorOffset = 0;
            cursorPrevious = 0;
        }
        while (cursorIndex < from) {
            next();
        }
        long[] ids = new long[Math.max(0, to - from)];
        for (int i = 0; i < ids.length; ++i) {
            ids[i] = next();
        }
        return ids;
    }

    private long next() {
        long zigzag = 0;
        int shift = 0;
        byte b;
        do {
            b = bytes[cursorOffset++];
            zigzag |= (long) (b & 0x7F) << shift;
            shift += 7;
        } while ((b & 0x80) != 0);
        cursorPrevious += (zigzag >>> 1) ^ -(zigzag & 1);
        ++cursorIndex;
        return cursorPrevious;
    }
}
