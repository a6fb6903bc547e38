package orvane.standin;

import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

/**
 * The legend of the active noun, handed out in parts, each noun saying how it is related to the
 * active one ("HowRelated.tmp", the Files legend's Relationship column). The first part carries the signal-bar
 * levels; each further part lists the next nouns of each legend with levels 0, so that a client
 * adding up the parts' levels reaches the level of the whole legend. A part that leaves nouns
 * over hands out a request text for the next one.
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
    private static final String REQUEST_PREFIX = "legend-part:";

    private record Fetch(Map<String, Object> active, long self, PackedIds messages, PackedIds files,
                         PackedIds people) {
        static Fetch of(Map<String, Object> active, NounStore.Related related) {
            return new Fetch(active, related.self(), PackedIds.of(related.messages()),
                             PackedIds.of(related.files()), PackedIds.of(related.people()));
        }

        long heapBytes() { return messages.heapBytes() + files.heapBytes() + people.heapBytes(); }
    }

    private final NounStore store;
    private int partSize;
    private long nextFetchId = 1;
    private final Map<Long, Fetch> fetches = new LinkedHashMap<>();
    private long keptBytes;

    public LegendBuilder(NounStore store, int partSize) {
        this.store = store;
        this.partSize = partSize;
    }

    public synchronized void reset(int newPartSize) {
        fetches.clear();
        keptBytes = 0;
        partSize = newPartSize;
    }

    public synchronized Map<String, Object> firstPart() {
        Map<String, Object> active = store.active();
        if (active == null) {
            Map<String, Object> part = emptyPart();
            part.remove("ActiveNoun");
            return part;
        }
        Fetch fetch = Fetch.of(active, store.relatedTo(Nouns.url(active)));
        long id = nextFetchId++;
        keep(id, fetch);
        return part(id, fetch, 0);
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

    private Map<String, Object> part(long id, Fetch fetch, int index) {
        Map<String, Object> part = emptyPart();
        part.put("ActiveNoun", Nouns.copy(fetch.active()));
        part.put("Messages", slice(fetch.self(), fetch.messages(), index));
        part.put("Files", slice(fetch.self(), fetch.files(), index));
        part.put("People", slice(fetch.self(), fetch.people(), index));
        if (index == 0) {
            part.put("PeopleSignalBar", level(fetch.people()));
            part.put("MessageSignalBar", level(fetch.messages()));
            part.put("FileSignalBar", level(fetch.files()));
        }
        int largest = Math.max(fetch.messages().size(), Math.max(fetch.files().size(), fetch.people().size()));
        if ((long) (index + 1) * partSize < largest) {
            part.put("HasMoreData", REQUEST_PREFIX + id + ":" + (index + 1));
        } else {
            forget(id);
        }
        return part;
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

    /** The part's nouns are read now: a fetch holds row ids, not nouns. */
    private List<Object> slice(long self, PackedIds ids, int index) {
        int from = (int) Math.min((long) index * partSize, ids.size());
        int to = (int) Math.min((long) from + partSize, ids.size());
        long[] part = ids.slice(from, to);
        return store.nouns(self, part, 0, part.length);
    }

    private static Double level(PackedIds ids) {
        return Math.min(1.0, ids.size() / (double) FULL_LEVEL_COUNT);
    }

    private static ServerFault unknownRequest(String request) {
        return ServerFault.of("errUnknownLegendRequest", "The legend request ^request^ is not known.",
                              "request", request);
    }
}
