package orvane.standin;

import java.util.Arrays;

/** A growing list of row ids without a box per id. */
final class LongList {
    private long[] items = new long[16];
    private int size;

    void add(long value) {
        if (size == items.length) {
            items = Arrays.copyOf(items, size * 2);
        }
        items[size++] = value;
    }

    int size() { return size; }

    long[] toArray() { return Arrays.copyOf(items, size); }

    /** The ids [from, to), from and to within [0, size()]. */
    long[] slice(int from, int to) { return Arrays.copyOfRange(items, from, to); }

    long heapBytes() { return items.length * 8L + 32; }
}
