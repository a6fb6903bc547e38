package orvane.standin;

import java.sql.ResultSet;
import java.sql.SQLException;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Objects;
import java.util.concurrent.Callable;

/**
 * Nouns by URL and the relations between them, in the server's database; the active noun and
 * the registered plug-ins, which last only while the server runs. What leaves the store is a
 * copy.
 */
public final class NounStore {
    /**
     * A stretch of one noun's relations, in the order they were made: for each the other noun's
     * row and legend (the ordinal of {@link Nouns.Legend}) and the relation's seq; more when
     * relations follow it.
     */
    public record Stretch(long[] others, int[] legends, long[] seqs, boolean more) {
        int size() { return others.length; }
    }

    private record Stored(long id, Map<String, Object> noun) {}

    /**
     * How many people a gathering keeps at hand, those met last. A mailbox's senders and
     * recipients number in the thousands, the most frequent few thousand in most of its messages;
     * each kept holds about a kilobyte of the server's small heap, and what stays in the heap
     * makes it grow.
     */
    static final int PEOPLE_KEPT = 2048;

    /** The match of one kind by its keys, newest first; ?1 the kind, ?2 the typed text, ?3 its end. */
    private static String matchBy(String keyTest) {
        return "SELECT id FROM (SELECT id, recency FROM nouns WHERE legend = ?1 AND " + keyTest.replace("KEY", "name_key")
               + " UNION ALL SELECT id, recency FROM nouns WHERE legend = ?1 AND "
               + keyTest.replace("KEY", "address_key") + ") ORDER BY recency DESC, id DESC LIMIT 1";
    }

    private static final String INSERT_NOUN =
        "INSERT INTO nouns(url, legend, body, name_key, address_key, recency, container) VALUES (?, ?, ?, ?, ?, ?, ?)"
        + " RETURNING id";
    /** Inserts nothing where a noun is stored at the URL already. */
    private static final String INSERT_NEW_NOUN =
        INSERT_NOUN.replace(" RETURNING", " ON CONFLICT(url) DO NOTHING RETURNING");

    private static final String MATCH_EXACT = matchBy("KEY = ?2");
    private static final String MATCH_PREFIX = matchBy("KEY >= ?2 AND KEY < ?3");
    /** For a typed text that ends in the last code point, which nothing sorts after. */
    private static final String MATCH_FROM = matchBy("KEY >= ?2 AND substr(KEY, 1, length(?2)) = ?2");

    private final Database db;
    private final Map<String, Map<String, Object>> plugins = new LinkedHashMap<>();
    /** Set in calls under the store's lock; the legend reads it outside the lock. */
    private volatile String activeUrl;
    /** The people the gathering under way stored or met, by URL, the least recently met first. */
    private final Map<String, Stored> gathered = new LinkedHashMap<>(16, 0.75f, true) {
        private static final long serialVersionUID = 1L;

        @Override
        protected boolean removeEldestEntry(Map.Entry<String, Stored> eldest) {
            return size() > PEOPLE_KEPT;
        }
    };
    /** What {@link Database#otherChanges} said when the gathered people were last known right. */
    private long gatheredSince;

    NounStore(Database db) { this.db = db; }

    public void clear() {
        db.run(() -> {
            deleteAll();
            plugins.clear();
            return null;
        });
    }

    /** Without forceUpdate a known noun only gains the members it lacks. */
    public void add(Map<String, Object> noun, boolean forceUpdate) throws ServerFault {
        db.call(() -> store(noun, forceUpdate));
    }

    public boolean exists(Map<String, Object> noun) throws ServerFault {
        return db.read(() -> find(Nouns.requireUrl(noun, "noun")) != null);
    }

    public Map<String, Object> get(Map<String, Object> noun) throws ServerFault {
        return db.read(() -> known(Nouns.requireUrl(noun, "noun")));
    }

    /** {key: value}, {key:long: text} for a 64-bit member, or {} when the noun lacks the key. */
    public Map<String, Object> property(Map<String, Object> noun, String key) throws ServerFault {
        return db.read(() -> Members.get(known(Nouns.requireUrl(noun, "noun")), key));
    }

    /** Removing an unknown noun is no error: the callers report files that may never have been added. */
    public boolean remove(Map<String, Object> noun) throws ServerFault {
        String url = Nouns.requireUrl(noun, "noun");
        return db.call(() -> {
            Stored stored = find(url);
            if (stored != null) {
                db.update("DELETE FROM relations WHERE source = ? OR destination = ?", stored.id(), stored.id());
                db.update("DELETE FROM nouns WHERE id = ?", stored.id());
            }
            if (!url.equals(activeUrl)) {
                return false;
            }
            activeUrl = null;
            return true;
        });
    }

    public boolean removeAll() {
        return db.run(() -> {
            boolean hadActive = activeUrl != null;
            deleteAll();
            return hadActive;
        });
    }

    /** A renamed or moved noun keeps its relations and, when it was active, stays active. */
    public void modify(String previousUrl, Map<String, Object> noun) throws ServerFault {
        String url = Nouns.requireUrl(noun, "noun");
        db.call(() -> {
            Stored previous = find(previousUrl);
            Stored target = find(url);
            Map<String, Object> updated = previous == null ? new LinkedHashMap<>() : previous.noun();
            updated.putAll(Nouns.copy(noun));
            updated = Nouns.withType(updated);
            long id;
            if (target != null) {
                id = target.id();
                write(id, updated);
            } else if (previous != null) {
                id = previous.id();
                db.update("UPDATE nouns SET url = ? WHERE id = ?", url, id);
                write(id, updated);
            } else {
                id = insert(url, updated);
            }
            if (previous != null) {
                moveRelations(previous.id(), id);
                if (previous.id() != id) {
                    db.update("DELETE FROM nouns WHERE id = ?", previous.id());
                }
            }
            if (previousUrl.equals(activeUrl)) {
                activeUrl = url;
            }
            return null;
        });
    }

    /**
     * Makes the noun active (adding it when unknown); answers the stored noun and whether it
     * changed. A noun with a name and no URL is a name typed in place of an item, or the name a
     * window shows that tells no path: the best stored match becomes active, unchanged (an item
     * opened from a legend is never taken by a name: the window of its copy names it by its URL). An empty name (Enter on an empty box) is an item with nothing known about
     * it: no stored item stays active, and the noun is answered as it came.
     */
    public Map<String, Object> setActive(Map<String, Object> noun, boolean[] changed) throws ServerFault {
        String typed = Nouns.url(noun) == null && noun.get("Name") instanceof String name ? name : null;
        NameMatch match = typed == null ? null : new NameMatch(typed);
        if (match == null) {
            Nouns.requireUrl(noun, "active noun");
        } else if (match.isEmpty()) {
            return db.state(() -> {
                changed[0] = activeUrl != null;
                activeUrl = null;
                return noun;
            });
        }
        return db.call(() -> {
            Stored stored = match != null ? bestMatch(match, typed) : store(noun, true);
            String url = Nouns.requireUrl(stored.noun(), "active noun");
            changed[0] = !url.equals(activeUrl);
            activeUrl = url;
            return stored.noun();
        });
    }

    public boolean clearActive(Map<String, Object> noun) throws ServerFault {
        String url = Nouns.requireUrl(noun, "active noun");
        return db.state(() -> {
            if (!url.equals(activeUrl)) {
                return false;
            }
            activeUrl = null;
            return true;
        });
    }

    public Map<String, Object> active() {
        return db.run(() -> {
            Stored stored = activeUrl == null ? null : find(activeUrl);
            return stored == null ? null : stored.noun();
        });
    }

    /** Both nouns are stored (without overwriting what is known) before they are related. */
    public void relate(Map<String, Object> source, Map<String, Object> destination, String type)
        throws ServerFault {
        Nouns.requireUrl(source, "source noun");
        Nouns.requireUrl(destination, "destination noun");
        db.call(() -> {
            long from = store(source, false).id();
            long to = store(destination, false).id();
            insertRelation(from, to, type);
            return null;
        });
    }

    /** A noun a message is related to, and how. */
    public record Related(Map<String, Object> noun, String type) {}

    /**
     * Stores the message and relates it to each of the others (stored first without overwriting
     * what is known), all in one transaction: a message is stored with all its relations or not at
     * all. The message is stored once, not again for each relation.
     */
    public void addMessage(Map<String, Object> message, boolean forceUpdate, List<Related> related)
        throws ServerFault {
        Nouns.requireUrl(message, "source noun");
        for (Related r : related) {
            Nouns.requireUrl(r.noun(), "destination noun");
        }
        db.call(() -> {
            long from = storeNew(message, forceUpdate);
            for (Related r : related) {
                long to = storeRelated(r.noun()).id();
                insertRelation(from, to, r.type());
            }
            return null;
        });
    }

    /**
     * Runs a gathering (see {@link Database#gathering}); the people it kept at hand are let go when
     * it ends.
     */
    <T> T gathering(Callable<T> work) throws Exception {
        try {
            return db.gathering(work);
        } finally {
            db.runState(() -> {
                gathered.clear();
                return null;
            });
        }
    }

    /**
     * A noun a message is related to, stored without overwriting what is known. A gathering meets
     * the same senders and recipients message after message: it keeps the people it stored at
     * hand, and one met again costs neither a look-up nor a decode. What it keeps holds only while
     * nothing else changed the store: another call's write or anything undone lets it all go.
     */
    private Stored storeRelated(Map<String, Object> noun) throws ServerFault, SQLException {
        if (!db.inGatheringUnit()) {
            return store(noun, false);
        }
        if (db.otherChanges() != gatheredSince) {
            gathered.clear();
            gatheredSince = db.otherChanges();
        }
        String url = Nouns.requireUrl(noun, "noun");
        Stored kept = gathered.get(url);
        Stored stored = kept != null ? merge(kept, noun, false) : store(noun, false);
        if (kept == null && Nouns.legendOf(stored.noun()) == Nouns.Legend.PEOPLE) {
            gathered.put(url, stored);
        }
        return stored;
    }

    /**
     * The URLs of the stored messages whose container is the folder of folderUrl. The store looks
     * for the URL's bytes in the stored nouns itself and decodes only those that hold them.
     */
    public List<String> messagesIn(String folderUrl) {
        return db.run(() -> {
            List<String> urls = new ArrayList<>();
            String sql = "SELECT url FROM nouns WHERE legend = ? AND container = ?";
            try (ResultSet r = db.bind(sql, Nouns.Legend.MESSAGES.ordinal(), folderUrl).executeQuery()) {
                while (r.next()) {
                    urls.add(r.getString(1));
                }
            }
            return urls;
        });
    }

    /** How many stored messages the folder of folderUrl holds, as the store keeps count. */
    public long countIn(String folderUrl) {
        return db.run(() -> {
            Long count = db.queryLong("SELECT messages FROM folder_counts WHERE legend = ? AND container = ?",
                                      Nouns.Legend.MESSAGES.ordinal(), folderUrl);
            return count == null ? 0L : count;
        });
    }

    /** The row of the noun at url, or 0 when none is stored there. */
    public long rowOf(String url) {
        return db.run(() -> {
            Long id = db.queryLong("SELECT id FROM nouns WHERE url = ?", url);
            return id == null ? 0L : id;
        });
    }

    /**
     * At most rows relations of the noun of row self made after the one of seq after: read from
     * the two relation indexes in their order, so that a long legend is read stretch by stretch,
     * each costing only its own rows. A noun related several times comes once for each.
     */
    public Stretch relationsAfter(long self, long after, int rows) {
        return db.run(() -> {
            LongList others = new LongList();
            LongList seqs = new LongList();
            int[] legends = new int[rows];
            // Each side comes in the order the relations were made; the two are merged by it.
            String asDestination = "SELECT r.source, r.seq, n.legend FROM relations r JOIN nouns n ON n.id = r.source"
                                   + " WHERE r.destination = ?1 AND r.seq > ?3 ORDER BY r.seq LIMIT ?2";
            String asSource = "SELECT r.destination, r.seq, n.legend FROM relations r JOIN nouns n"
                              + " ON n.id = r.destination WHERE r.source = ?1 AND r.seq > ?3 ORDER BY r.seq LIMIT ?2";
            try (ResultSet in = db.bind(asDestination, self, rows + 1, after).executeQuery();
                 ResultSet out = db.bind(asSource, self, rows + 1, after).executeQuery()) {
                boolean moreIn = in.next();
                boolean moreOut = out.next();
                int read = 0;
                while ((moreIn || moreOut) && read < rows) {
                    boolean takeIn = moreIn && (!moreOut || in.getLong(2) < out.getLong(2));
                    ResultSet r = takeIn ? in : out;
                    others.add(r.getLong(1));
                    seqs.add(r.getLong(2));
                    legends[read++] = r.getInt(3);
                    if (takeIn) {
                        moreIn = in.next();
                    } else {
                        moreOut = out.next();
                    }
                }
                return new Stretch(others.toArray(), java.util.Arrays.copyOf(legends, read), seqs.toArray(),
                                   moreIn || moreOut);
            }
        });
    }

    /**
     * The noun related most often among the latest relations made (at most latest of them), the
     * one with the longest legend as far as they tell; null when nothing is related. Reads only
     * those relations, however many are stored.
     */
    public Map<String, Object> mostRelatedOfLatest(int latest) {
        return db.run(() -> {
            String sql = "SELECT n FROM (SELECT source AS n FROM (SELECT source FROM relations ORDER BY seq DESC LIMIT ?1)"
                         + " UNION ALL SELECT destination FROM (SELECT destination FROM relations ORDER BY seq DESC"
                         + " LIMIT ?1)) GROUP BY n ORDER BY count(*) DESC, n LIMIT 1";
            Long id = db.queryLong(sql, latest);
            if (id == null) {
                return null;
            }
            try (ResultSet r = db.bind("SELECT body FROM nouns WHERE id = ?", id).executeQuery()) {
                return r.next() ? decode(r.getBytes(1)) : null;
            }
        });
    }

    /**
     * The stored nouns of ids, in that order, each with the relations that tie it to the noun self
     * under "HowRelated.tmp"; null in place of an id no longer stored. Two queries, however many.
     */
    public List<Map<String, Object>> nouns(long self, long[] ids) {
        if (ids.length == 0) {
            return new ArrayList<>();
        }
        return db.run(() -> {
            String list = idList(ids);
            Map<Long, Map<String, Object>> found = new HashMap<>();
            try (ResultSet r = db.bind("SELECT id, body FROM nouns WHERE id IN (SELECT value FROM json_each(?))", list)
                                   .executeQuery()) {
                while (r.next()) {
                    found.put(r.getLong(1), decode(r.getBytes(2)));
                }
            }
            Map<Long, String> how = howRelated(self, list);
            List<Map<String, Object>> nouns = new ArrayList<>(ids.length);
            for (long id : ids) {
                Map<String, Object> noun = found.get(id);
                if (noun != null) {
                    noun.put("HowRelated.tmp", how.getOrDefault(id, ""));
                }
                nouns.add(noun);
            }
            return nouns;
        });
    }

    /**
     * How each noun of the list is related to the noun self, in the order the relations were made:
     * "revision of" where it is the relation's destination (the revision of self), "has revision"
     * where it is the source; several relations are parted by "; ".
     */
    private Map<Long, String> howRelated(long self, String list) throws SQLException {
        Map<Long, List<String>> texts = new HashMap<>();
        String sql = "SELECT CASE WHEN source = ?1 THEN destination ELSE source END, type, source = ?1 FROM relations"
                     + " WHERE (source = ?1 AND destination IN (SELECT value FROM json_each(?2)))"
                     + " OR (destination = ?1 AND source IN (SELECT value FROM json_each(?2))) ORDER BY seq";
        try (ResultSet r = db.bind(sql, self, list).executeQuery()) {
            while (r.next()) {
                String words = relationWords(r.getString(2));
                String text = r.getBoolean(3) ? words + " of" : "has " + words;
                List<String> own = texts.computeIfAbsent(r.getLong(1), k -> new ArrayList<>());
                if (!words.isEmpty() && !own.contains(text)) {
                    own.add(text);
                }
            }
        }
        Map<Long, String> joined = new HashMap<>();
        texts.forEach((id, own) -> joined.put(id, String.join("; ", own)));
        return joined;
    }

    /** The ids as a JSON array, which one statement takes whatever their number. */
    private static String idList(long[] ids) {
        StringBuilder list = new StringBuilder(ids.length * 7 + 2).append('[');
        for (int i = 0; i < ids.length; ++i) {
            list.append(i == 0 ? "" : ",").append(ids[i]);
        }
        return list.append(']').toString();
    }

    /** A relation type as words: "SaveSync" becomes "save sync". */
    static String relationWords(String type) {
        StringBuilder words = new StringBuilder();
        for (int i = 0; type != null && i < type.length(); ++i) {
            char c = type.charAt(i);
            if (Character.isUpperCase(c) && i > 0) {
                words.append(' ');
            }
            words.append(Character.toLowerCase(c));
        }
        return words.toString();
    }

    public void registerPlugin(Map<String, Object> plugin) throws ServerFault {
        // A plug-in is known by its URL, or by its name when it has none.
        String url = Nouns.url(plugin);
        String key = url != null ? url
                     : plugin.get("Name") instanceof String name && !name.isEmpty() ? "name:" + name : null;
        if (key == null) {
            throw ServerFault.of("errPluginWithoutName", "A plug-in needs a URL or a name.");
        }
        db.state(() -> plugins.put(key, Nouns.withType(plugin)));
    }

    public List<Object> plugins() {
        return db.runState(() -> new ArrayList<>(plugins.values().stream().map(Nouns::copy).toList()));
    }

    private void deleteAll() throws SQLException {
        db.update("DELETE FROM relations");
        db.update("DELETE FROM nouns");
        activeUrl = null;
    }

    /** Adds or merges the noun; answers its row and what is stored now. */
    private Stored store(Map<String, Object> noun, boolean forceUpdate) throws ServerFault, SQLException {
        String url = Nouns.requireUrl(noun, "noun");
        Stored stored = find(url);
        if (stored == null) {
            Map<String, Object> typed = Nouns.withType(noun);
            return new Stored(insert(url, typed), typed);
        }
        return merge(stored, noun, forceUpdate);
    }

    /**
     * Stores a noun that is most likely new, as a gathering's message is: inserted at once, and
     * only when its URL is taken already looked up and merged.
     */
    private long storeNew(Map<String, Object> noun, boolean forceUpdate) throws ServerFault, SQLException {
        String url = Nouns.requireUrl(noun, "noun");
        Long id = insert(INSERT_NEW_NOUN, url, Nouns.withTypeToRead(noun));
        return id != null ? id : store(noun, forceUpdate).id();
    }

    /** Merges the noun into what is stored; answers it, changed in place and written when it changed. */
    private Stored merge(Stored stored, Map<String, Object> noun, boolean forceUpdate) throws SQLException {
        Map<String, Object> merged = stored.noun();
        boolean person = Nouns.legendOf(merged) == Nouns.Legend.PEOPLE;
        boolean takesName = person && PersonName.taken(merged, noun, forceUpdate);
        boolean changed = false;
        for (Map.Entry<String, Object> e : noun.entrySet()) {
            boolean isName = person && e.getKey().equals(PersonName.KEY);
            boolean wanted = isName ? takesName : forceUpdate || !merged.containsKey(e.getKey());
            // A value the store holds already is not written again: making a known noun
            // active reads alone, and so works while the disk is full. What is taken is a copy:
            // the stored noun may be kept at hand after the caller's is changed.
            if (wanted && !Objects.deepEquals(merged.get(e.getKey()), e.getValue())) {
                merged.put(e.getKey(), Nouns.deepCopy(e.getValue()));
                changed = true;
            }
        }
        if (changed) {
            write(stored.id(), merged);
        }
        return stored;
    }

    /**
     * The kinds are tried in their order; within one an exact match before a prefix, then the most
     * recent, then the one stored last. Found through the name indexes, reading only the match.
     */
    private Stored bestMatch(NameMatch match, String typed) throws ServerFault, SQLException {
        String end = match.end();
        for (Nouns.Legend legend : NameMatch.ORDER) {
            Long best = db.queryLong(MATCH_EXACT, legend.ordinal(), match.wanted());
            if (best == null) {
                best = end == null ? db.queryLong(MATCH_FROM, legend.ordinal(), match.wanted())
                                   : db.queryLong(MATCH_PREFIX, legend.ordinal(), match.wanted(), end);
            }
            if (best != null) {
                return stored(best);
            }
        }
        throw ServerFault.of("errNoNounNamed", "Nothing stored is named ^name^.", "name", typed);
    }

    private Stored stored(long id) throws SQLException {
        try (ResultSet r = db.bind("SELECT body FROM nouns WHERE id = ?", id).executeQuery()) {
            if (!r.next()) {
                throw new SQLException("the matched noun " + id + " is gone");
            }
            return new Stored(id, decode(r.getBytes(1)));
        }
    }

    private Stored find(String url) throws SQLException {
        try (ResultSet r = db.bind("SELECT id, body FROM nouns WHERE url = ?", url).executeQuery()) {
            return r.next() ? new Stored(r.getLong(1), decode(r.getBytes(2))) : null;
        }
    }

    private Map<String, Object> known(String url) throws ServerFault, SQLException {
        Stored stored = find(url);
        if (stored == null) {
            throw ServerFault.of("errNounNotFound", "No noun is stored under ^url^.", "url", url);
        }
        return stored.noun();
    }

    private long insert(String url, Map<String, Object> noun) throws SQLException {
        return insert(INSERT_NOUN, url, noun);
    }

    /** Inserts the noun by the statement given; its row, or null when the statement let a conflict pass. */
    private Long insert(String sql, String url, Map<String, Object> noun) throws SQLException {
        NameKeys keys = NameKeys.of(noun);
        return db.insertReturningId(sql, url, legendCode(noun), StoredValue.encode(noun), keys.name(), keys.address(),
                                    keys.recency(), containerOf(noun));
    }

    private void write(long id, Map<String, Object> noun) throws SQLException {
        NameKeys keys = NameKeys.of(noun);
        db.update("UPDATE nouns SET legend = ?, body = ?, name_key = ?, address_key = ?, recency = ?, container = ?"
                  + " WHERE id = ?", legendCode(noun), StoredValue.encode(noun), keys.name(), keys.address(),
                  keys.recency(), containerOf(noun), id);
    }

    /** The folder a message lies in, kept beside it so that a folder's messages are found by index. */
    static String containerOf(Map<String, Object> noun) {
        return Nouns.legendOf(noun) == Nouns.Legend.MESSAGES && noun.get("ContainerURL") instanceof String folder
                   ? folder
                   : null;
    }

    /** The relations of one noun move to another, after every other relation, in their order. */
    private void moveRelations(long from, long to) throws SQLException {
        List<Object[]> moved = new ArrayList<>();
        String sql = "SELECT source, destination, type FROM relations WHERE source = ?1 OR destination = ?1"
                     + " ORDER BY seq";
        try (ResultSet r = db.bind(sql, from).executeQuery()) {
            while (r.next()) {
                long source = r.getLong(1);
                long destination = r.getLong(2);
                moved.add(new Object[] {source == from ? to : source, destination == from ? to : destination,
                                        r.getString(3)});
            }
        }
        db.update("DELETE FROM relations WHERE source = ?1 OR destination = ?1", from);
        for (Object[] relation : moved) {
            insertRelation((Long) relation[0], (Long) relation[1], (String) relation[2]);
        }
    }

    /** A relation already made stays as it is. */
    private void insertRelation(long source, long destination, String type) throws SQLException {
        db.update("INSERT OR IGNORE INTO relations(source, destination, type) VALUES (?, ?, ?)", source, destination,
                  type);
    }

    private static int legendCode(Map<String, Object> noun) { return Nouns.legendOf(noun).ordinal(); }

    private static Map<String, Object> decode(byte[] body) throws SQLException {
        try {
            return StoredValue.decodeStruct(body);
        } catch (StoredValue.Malformed e) {
            throw new SQLException("a stored noun cannot be read: " + e.getMessage(), e);
        }
    }
}
