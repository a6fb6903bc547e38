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
    private static final String REQUEST_PREFIX = "legend-part:";

    private record Fetch(Map<String, Object> active, NounStore.Related related) {}

    private final NounStore store;
    private int partSize;
    private long nextFetchId = 1;
    private final Map<Long, Fetch> fetches = new LinkedHashMap<>(16, 0.75f, false) {
        private static final long serialVersionUID = 1L;

        @Override
        protected boolean removeEldestEntry(Map.Entry<Long, Fetch> eldest) {
            return size() > KEPT_FETCHES;
        }
    };

    public LegendBuilder(NounStore store, int partSize) {
        this.store = store;
        this.partSize = partSize;
    }

    public synchronized void reset(int newPartSize) {
        fetches.clear();
        partSize = newPartSize;
    }

    public synchronized Map<String, Object> firstPart() {
        Map<String, Object> active = store.active();
        if (active == null) {
            Map<String, Object> part = emptyPart();
            part.remove("ActiveNoun");
            return part;
        }
        Fetch fetch = new Fetch(active, store.relatedTo(Nouns.url(active)));
        long id = nextFetchId++;
        fetches.put(id, fetch);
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

    private Map<String, Object> part(long id, Fetch fetch, int index) {
        NounStore.Related r = fetch.related();
        Map<String, Object> part = emptyPart();
        part.put("ActiveNoun", Nouns.copy(fetch.active()));
        part.put("Messages", slice(r.self(), r.messages(), index));
        part.put("Files", slice(r.self(), r.files(), index));
        part.put("People", slice(r.self(), r.people(), index));
        if (index == 0) {
            part.put("PeopleSignalBar", level(r.people()));
            part.put("MessageSignalBar", level(r.messages()));
            part.put("FileSignalBar", level(r.files()));
        }
        int largest = Math.max(r.messages().length, Math.max(r.files().length, r.people().length));
        if ((long) (index + 1) * partSize < largest) {
            part.put("HasMoreData", REQUEST_PREFIX + id + ":" + (index + 1));
        } else {
            fetches.remove(id);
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
    private List<Object> slice(long self, long[] ids, int index) {
        int from = (int) Math.min((long) index * partSize, ids.length);
        int to = (int) Math.min((long) from + partSize, ids.length);
        return store.nouns(self, ids, from, to);
    }

    private static Double level(long[] ids) {
        return Math.min(1.0, ids.length / (double) FULL_LEVEL_COUNT);
    }

    private static ServerFault unknownRequest(String request) {
        return ServerFault.of("errUnknownLegendRequest", "The legend request ^request^ is not known.",
                              "request", request);
    }
}
