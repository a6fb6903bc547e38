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
 * The first part is read from the head of the relations alone, so a long legend shows at once;
 * the whole legend's order is read when its second part is asked for. Parts grow, each twice the
 * one before up to a limit, unless a fixed size is seeded.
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
    /** Relations the first part reads at most; a legend of more is read whole for the second. */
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

    /**
     * One fetch: how many nouns of each legend the first part counted for its levels, and the
     * whole legend's row ids once a further part was asked for.
     */
    private static final class Fetch {
        final Map<String, Object> active;
        final long self;
        final int[] headCounts;
        PackedIds[] ids;

        Fetch(Map<String, Object> active, long self, int[] headCounts, PackedIds[] ids) {
            this.active = active;
            this.self = self;
            this.headCounts = headCounts;
            this.ids = ids;
        }

        long heapBytes() {
            long bytes = 64;
            for (int i = 0; ids != null && i < ids.length; ++i) {
                bytes += ids[i].heapBytes();
            }
            return bytes;
        }
    }

    private final NounStore store;
    private int partSize;
    private boolean growing;
    private long nextFetchId = 1;
    private final Map<Long, Fetch> fetches = new LinkedHashMap<>();
    private long keptBytes;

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

    public synchronized Map<String, Object> firstPart() {
        Map<String, Object> active = store.active();
        if (active == null) {
            Map<String, Object> part = emptyPart();
            part.remove("ActiveNoun");
            return part;
        }
        String url = Nouns.url(active);
        NounStore.Head head = store.head(url, HEAD_ROWS);
        long[][] lists = {head.messages(), head.files(), head.people()};
        PackedIds[] ids = null;
        if (head.complete() || (lists[0].length == 0 && lists[1].length == 0 && lists[2].length == 0)) {
            // A short legend is whole already; a head with nothing to show would give levels of 0.
            NounStore.Related related = head.complete() ? null : store.relatedTo(head.self());
            lists = related == null ? lists : new long[][] {related.messages(), related.files(), related.people()};
            ids = packed(lists);
        }
        int[] counts = {lists[0].length, lists[1].length, lists[2].length};
        Fetch fetch = new Fetch(active, head.self(), counts, ids);
        Map<String, Object> part = emptyPart();
        part.put("ActiveNoun", Nouns.copy(active));
        putNouns(part, fetch.self, lists, partSize);
        part.put("MessageSignalBar", level(counts[0]));
        part.put("FileSignalBar", level(counts[1]));
        part.put("PeopleSignalBar", level(counts[2]));
        boolean more = ids == null || Math.max(counts[0], Math.max(counts[1], counts[2])) > partSize;
        if (more) {
            long id = nextFetchId++;
            keep(id, fetch);
            part.put("HasMoreData", REQUEST_PREFIX + id + ":1");
        }
        return part;
    }

    public synchronized Map<String, Object> morePart(String request) throws ServerFault {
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
        if (fetch == null || index <= 0) {
            throw unknownRequest(request);
        }
        if (fetch.ids == null) {
            // By row: the active noun may have been renamed since the first part.
            NounStore.Related related = store.relatedTo(fetch.self);
            fetch.ids = packed(new long[][] {related.messages(), related.files(), related.people()});
            // Kept as the newest now that it holds its ids: it is the fetch being read.
            forget(id);
            keep(id, fetch);
        }
        return part(id, fetch, index);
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

    /** Further part index (1 or more): each legend's next nouns after those handed out before. */
    private Map<String, Object> part(long id, Fetch fetch, int index) {
        Map<String, Object> part = emptyPart();
        part.put("ActiveNoun", Nouns.copy(fetch.active));
        long before = before(index);
        int size = size(index);
        long[][] slices = new long[3][];
        boolean more = false;
        for (int legend = 0; legend < 3; ++legend) {
            // The first part handed out up to partSize of the nouns it counted.
            long from = Math.min(fetch.headCounts[legend], partSize) + before;
            PackedIds ids = fetch.ids[legend];
            int start = (int) Math.min(from, ids.size());
            int end = (int) Math.min(from + size, ids.size());
            slices[legend] = ids.slice(start, end);
            more |= end < ids.size();
        }
        putNouns(part, fetch.self, slices, size);
        if (index == 1) {
            // What the first part's levels left out, when it counted only the head.
            part.put("MessageSignalBar", level(fetch.ids[0].size()) - level(fetch.headCounts[0]));
            part.put("FileSignalBar", level(fetch.ids[1].size()) - level(fetch.headCounts[1]));
            part.put("PeopleSignalBar", level(fetch.ids[2].size()) - level(fetch.headCounts[2]));
        }
        if (more) {
            part.put("HasMoreData", REQUEST_PREFIX + id + ":" + (index + 1));
        } else {
            forget(id);
        }
        return part;
    }

    /** Nouns of each legend in the further parts before part index, after those of the first. */
    private long before(int index) {
        long before = 0;
        int i = 1;
        while (i < index && size(i) < size(i + 1)) {
            before += size(i);
            ++i;
        }
        return before + (long) (index - i) * size(i);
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

    private static PackedIds[] packed(long[][] lists) {
        return new PackedIds[] {PackedIds.of(lists[0]), PackedIds.of(lists[1]), PackedIds.of(lists[2])};
    }

    private static Double level(int count) {
        return Math.min(1.0, count / (double) FULL_LEVEL_COUNT);
    }

    private static ServerFault unknownRequest(String request) {
        return ServerFault.of("errUnknownLegendRequest", "The legend request ^request^ is not known.",
                              "request", request);
    }
}
