package orvane.standin;

/**
 * One noun's legend as far as it has been read: its relations in the order they were made,
 * stretch by stretch, each related noun listed in its legend once, where its first relation put it.
 */
final class LegendWalk {
    /** Relations read at least at once: fewer would cost a query for a handful of rows. */
    private static final int SHORTEST_STRETCH = 256;

    private final NounStore store;
    private final long self;
    private final LongList[] found = {new LongList(), new LongList(), new LongList()};
    private final LongSet seen = new LongSet();
    /** The seq of the last relation read. */
    private long after;
    private boolean exhausted;

    /** Nothing read yet of the legend of the noun at row self (0: no noun, an empty legend). */
    LegendWalk(NounStore store, long self) {
        this.store = store;
        this.self = self;
        exhausted = self == 0;
    }

    long self() { return self; }

    /** Whether every relation has been read. */
    boolean exhausted() { return exhausted; }

    /** Nouns of the legend (a {@link Nouns.Legend} ordinal below NONE) found so far. */
    int found(int legend) { return found[legend].size(); }

    boolean isEmpty() { return found(0) == 0 && found(1) == 0 && found(2) == 0; }

    /** The row ids of the legend's nouns [from, to) in their order, within what was found. */
    long[] slice(int legend, int from, int to) { return found[legend].slice(from, to); }

    /** Reads the next rows relations, or what is left of them. */
    void read(int rows) {
        if (exhausted) {
            return;
        }
        NounStore.Stretch stretch = store.relationsAfter(self, after, rows);
        for (int i = 0; i < stretch.size(); ++i) {
            long other = stretch.others()[i];
            int legend = stretch.legends()[i];
            if (other != self && legend < found.length && seen.add(other)) {
                found[legend].add(other);
            }
        }
        if (stretch.size() > 0) {
            after = stretch.seqs()[stretch.size() - 1];
        }
        exhausted = !stretch.more();
    }

    /** Reads on until some legend holds size nouns beyond from (one per legend) or nothing is left. */
    void readUntil(int[] from, int size) {
        while (!exhausted && found(0) - from[0] < size && found(1) - from[1] < size && found(2) - from[2] < size) {
            read(Math.max(SHORTEST_STRETCH, 2 * size));
        }
    }

    /** The same from the legend's beginning. */
    void readUntil(int size) { readUntil(new int[3], size); }

    long heapBytes() {
        return 64 + seen.heapBytes() + found[0].heapBytes() + found[1].heapBytes() + found[2].heapBytes();
    }
}
