package orvane.standin;

/** Row ids seen, without a box per id: open addressing, 0 marking a free slot. */
final class LongSet {
    private long[] slots = new long[64];
    private int size;
    private boolean hasZero;

    /** True when the id was not in the set before. */
    boolean add(long id) {
        if (id == 0) {
            boolean added = !hasZero;
            hasZero = true;
            return added;
        }
        if ((size + 1) * 3 > slots.length * 2) {
            grow();
        }
        if (!insert(slots, id)) {
            return false;
        }
        ++size;
        return true;
    }

    long heapBytes() { return slots.length * 8L + 32; }

    private static boolean insert(long[] into, long id) {
        int mask = into.length - 1;
        int at = (int) (mix(id) & mask);
        while (into[at] != 0) {
            if (into[at] == id) {
                return false;
            }
            at = (at + 1) & mask;
        }
        into[at] = id;
        return true;
    }

    private void grow() {
        long[] grown = new long[slots.length * 2];
        for (long id : slots) {
            if (id != 0) {
                insert(grown, id);
            }
        }
        slots = grown;
    }

    private static long mix(long id) {
        long h = id * 0x9E3779B97F4A7C15L;
        return h ^ (h >>> 32);
    }
}
