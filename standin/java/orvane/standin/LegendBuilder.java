package orvane.standin;

import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

/**
 * The legend of the active noun, handed out in parts, each noun saying how it is related to the
 * active one ("HowRelated.tmp", the Files legend's Relationship column). The first part carries the signal-bar
 * levels; each further part lists the next nouns of each legend with the level those nouns add,
 * so that a client adding up the parts' levels reaches the level of the whole legend. A part that
 * leaves nouns over hands out a request text for the next one.
 *
 * The parts are read from the active noun's relations in the order they were made, stretch by
 * stretch, so that no part waits for the whole legend: the first part reads the head of the
 * relations, each further one only as many more as it hands out. Parts grow, each twice the one
 * before up to a limit, unless a fixed size is seeded.
 */
public final class LegendBuilder {
    /** Legends holding this many nouns or more show a full signal bar. */
    static final int FULL_LEVEL_COUNT = 10;
    /** Unfinished fetches kept at once; older request texts are forgotten. */
    static final int KEPT_FETCHES = 32;
    /**
     * Heap the unfinished fetches' ids may take together, whatever the legends' sizes: older
     * fetches are forgotten first, the newest is always kept.
     */
    static final long KEPT_BYTES = 4L << 20;
    /** Relations the first part reads for its levels; further parts read on from there. */
    static final int HEAD_ROWS = 1024;
    /**
     * The largest growing part, nouns of each legend: a part of messages takes about 350 KB as
     * XML. Larger parts cost the client more memory while it reads one (a window showing 86,000
     * messages peaked at 168 MiB with parts of 1,000, 134 MiB with 250) and save little time.
     */
    static final int LARGEST_PART = 250;
    private static final String REQUEST_PREFIX = "legend-part:";
    /** The part's lists, in the order of the legends. */
    private static final String[] LIST_NAMES = {"Messages", "Files", "People"};

    /** One fetch: what it found of the legend so far and where each part handed out ended. */
    private static final class Fetch {
        final Map<String, Object> active;
        final LegendWalk walk;
        /** For each part handed out, its end in each legend's list, then the nouns found by then. */
        final List<int[]> parts = new ArrayList<>();

        Fetch(Map<String, Object> active, LegendWalk walk) {
            this.active = active;
            this.walk = walk;
        }

        long heapBytes() { return 64 + walk.heapBytes() + parts.size() * 48L; }
    }

    private final NounStore store;
    private int partSize;
    private boolean growing;
    private long nextFetchId = 1;
    private final Map<Long, Fetch> fetches = new LinkedHashMap<>();
    private long keptBytes;
    private volatile boolean asked;

    /** Parts of partSize nouns of each legend; growing, only the first has that size. */
    public LegendBuilder(NounStore store, int partSize, boolean growing) {
        this.store = store;
        this.partSize = partSize;
        this.growing = growing;
    }

    public synchronized void reset(int newPartSize, boolean newGrowing) {
        fetches.clear();
        keptBytes = 0;
        partSize = newPartSize;
        growing = newGrowing;
    }

    /** A builder of its own with this one's part sizes, sharing none of its fetches. */
    synchronized LegendBuilder twin() { return new LegendBuilder(store, partSize, growing); }

    /** Whether a legend was asked of this builder since it was made. */
    boolean asked() { return asked; }

    public synchronized Map<String, Object> firstPart() {
        asked = true;
        return firstPartOf(store.active());
    }

    /** The first part of the legend of active, a stored noun, or of none when it is null. */
    synchronized Map<String, Object> firstPartOf(Map<String, Object> active) {
        if (active == null) {
            Map<String, Object> part = emptyPart();
            part.remove("ActiveNoun");
            return part;
        }
        LegendWalk walk = new LegendWalk(store, store.rowOf(Nouns.url(active)));
        walk.read(HEAD_ROWS);
        if (walk.isEmpty()) {
            // A head with nothing to show would give levels of 0.
            walk.readUntil(partSize);
        }
        Fetch fetch = new Fetch(active, walk);
        long id = nextFetchId;
        Map<String, Object> part = part(id, fetch, 0);
        if (!part.get("HasMoreData").equals("")) {
            ++nextFetchId;
            keep(id, fetch);
        }
        return part;
    }

    public synchronized Map<String, Object> morePart(String request) throws ServerFault {
        asked = true;
        long id;
        int index;
        try {
            String[] fields = request.substring(REQUEST_PREFIX.length()).split(":");
            if (!request.startsWith(REQUEST_PREFIX) || fields.length != 2) {
                throw new NumberFormatException();
            }
            id = Long.parseLong(fields[0]);
            index = Integer.parseInt(fields[1]);
        } catch (RuntimeException e) {
            throw unknownRequest(request);
        }
        Fetch fetch = fetches.get(id);
        // A part handed out may be asked again; only the one after the last is new.
        if (fetch == null || index <= 0 || index > fetch.parts.size()) {
            throw unknownRequest(request);
        }
        // Kept again as the newest, with what it read meanwhile, unless it is done.
        forget(id);
        Map<String, Object> part = part(id, fetch, index);
        if (!part.get("HasMoreData").equals("")) {
            keep(id, fetch);
        }
        return part;
    }

    /** Keeps the fetch for its next parts, forgetting the oldest beyond the limits. */
    private void keep(long id, Fetch fetch) {
        fetches.put(id, fetch);
        keptBytes += fetch.heapBytes();
        var eldest = fetches.entrySet().iterator();
        while (fetches.size() > 1 && (fetches.size() > KEPT_FETCHES || keptBytes > KEPT_BYTES)) {
            keptBytes -= eldest.next().getValue().heapBytes();
            eldest.remove();
        }
    }

    private void forget(long id) {
        Fetch fetch = fetches.remove(id);
        if (fetch != null) {
            keptBytes -= fetch.heapBytes();
        }
    }

    /**
     * Part index (0 the first) of the fetch: each legend's next nouns after those of the part
     * before, with the level the nouns found meanwhile add. A new part reads on until one legend
     * fills it or the relations run out.
     */
    private Map<String, Object> part(long id, Fetch fetch, int index) {
        int size = index == 0 ? partSize : size(index);
        LegendWalk walk = fetch.walk;
        int[] start = index == 0 ? new int[6] : fetch.parts.get(index - 1);
        if (index == fetch.parts.size()) {
            if (index > 0) {
                walk.readUntil(start, size);
            }
            int[] ends = new int[6];
            for (int legend = 0; legend < 3; ++legend) {
                ends[legend] = Math.min(walk.found(legend), start[legend] + size);
                ends[3 + legend] = walk.found(legend);
            }
            fetch.parts.add(ends);
        }
        int[] end = fetch.parts.get(index);
        long[][] slices = new long[3][];
        boolean more = !walk.exhausted();
        for (int legend = 0; legend < 3; ++legend) {
            slices[legend] = walk.slice(legend, start[legend], end[legend]);
            more |= end[legend] < walk.found(legend);
        }
        Map<String, Object> part = emptyPart();
        part.put("ActiveNoun", Nouns.copy(fetch.active));
        putNouns(part, walk.self(), slices, size);
        String[] bars = {"MessageSignalBar", "FileSignalBar", "PeopleSignalBar"};
        for (int legend = 0; legend < 3; ++legend) {
            part.put(bars[legend], level(end[3 + legend]) - level(start[3 + legend]));
        }
        if (more) {
            part.put("HasMoreData", REQUEST_PREFIX + id + ":" + (index + 1));
        }
        return part;
    }

    /** Nouns of each legend in further part index. */
    private int size(int index) {
        if (!growing) {
            return partSize;
        }
        return (int) Math.min(LARGEST_PART, (long) partSize << Math.min(index, 30));
    }

    private static Map<String, Object> emptyPart() {
        Map<String, Object> part = new LinkedHashMap<>();
        part.put("ActiveNoun", new LinkedHashMap<String, Object>());
        part.put("Messages", List.of());
        part.put("Files", List.of());
        part.put("People", List.of());
        part.put("PeopleSignalBar", 0.0);
        part.put("MessageSignalBar", 0.0);
        part.put("FileSignalBar", 0.0);
        part.put("HasMoreData", "");
        return part;
    }

    /**
     * The first limit nouns of each list, read now and all three legends' at once: a fetch holds
     * row ids, not nouns. A noun no longer stored is left out.
     */
    private void putNouns(Map<String, Object> part, long self, long[][] lists, int limit) {
        int[] counts = new int[lists.length];
        int total = 0;
        for (int legend = 0; legend < lists.length; ++legend) {
            counts[legend] = Math.min(limit, lists[legend].length);
            total += counts[legend];
        }
        long[] ids = new long[total];
        int at = 0;
        for (int legend = 0; legend < lists.length; ++legend) {
            System.arraycopy(lists[legend], 0, ids, at, counts[legend]);
            at += counts[legend];
        }
        List<Map<String, Object>> nouns = store.nouns(self, ids);
        at = 0;
        for (int legend = 0; legend < lists.length; ++legend) {
            List<Object> list = new ArrayList<>(counts[legend]);
            for (int i = 0; i < counts[legend]; ++i) {
                Map<String, Object> noun = nouns.get(at++);
                if (noun != null) {
                    list.add(noun);
                }
            }
            part.put(LIST_NAMES[legend], list);
        }
    }

    private static double level(int count) { return Math.min(1.0, count / (double) FULL_LEVEL_COUNT); }

    private static ServerFault unknownRequest(String request) {
        return ServerFault.of("errUnknownLegendRequest", "The legend request ^request^ is not known.",
                              "request", request);
    }
}
