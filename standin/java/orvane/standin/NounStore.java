package orvane.standin;

import java.sql.ResultSet;
import java.sql.SQLException;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.HashSet;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Objects;
import java.util.Set;

/**
 * Nouns by URL and the relations between them, in the server's database; the active noun and
 * the registered plug-ins, which last only while the server runs. What leaves the store is a
 * copy.
 */
public final class NounStore {
    /**
     * The nouns related to one noun, split by legend, in the order the relations were made, as
     * row ids: a legend's nouns are read part by part, never all at once.
     */
    public record Related(long self, long[] messages, long[] files, long[] people) {}

    /** The first nouns of a legend; complete when they are all of it. */
    public record Head(long self, long[] messages, long[] files, long[] people, boolean complete) {}

    private record Stored(long id, Map<String, Object> noun) {}

    private final Database db;
    private final Map<String, Map<String, Object>> plugins = new LinkedHashMap<>();
    private String activeUrl;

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
        return db.call(() -> find(Nouns.requireUrl(noun, "noun")) != null);
    }

    public Map<String, Object> get(Map<String, Object> noun) throws ServerFault {
        return db.call(() -> known(Nouns.requireUrl(noun, "noun")));
    }

    /** {key: value}, {key:long: text} for a 64-bit member, or {} when the noun lacks the key. */
    public Map<String, Object> property(Map<String, Object> noun, String key) throws ServerFault {
        return db.call(() -> Members.get(known(Nouns.requireUrl(noun, "noun")), key));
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
                db.update("UPDATE nouns SET url = ?, legend = ?, body = ? WHERE id = ?", url, legendCode(updated),
                          StoredValue.encode(updated), id);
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
     * changed. A noun with a name and no URL is a name typed in place of an item: the best
     * stored match becomes active, unchanged.
     */
    public Map<String, Object> setActive(Map<String, Object> noun, boolean[] changed) throws ServerFault {
        String typed = Nouns.url(noun) == null && noun.get("Name") instanceof String name ? name : null;
        NameMatch match = typed == null ? null : new NameMatch(typed);
        if (match == null || match.isEmpty()) {
            Nouns.requireUrl(noun, "active noun");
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
        return db.call(() -> {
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
            db.update("INSERT OR IGNORE INTO relations(source, destination, type) VALUES (?, ?, ?)", from, to, type);
            return null;
        });
    }

    /**
     * The URLs of the stored messages whose container is the folder of folderUrl. The store looks
     * for the URL's bytes in the stored nouns itself and decodes only those that hold them.
     */
    public List<String> messagesIn(String folderUrl) {
        return db.run(() -> {
            List<String> urls = new ArrayList<>();
            String sql = "SELECT url, body FROM nouns WHERE legend = ? AND instr(body, ?) > 0";
            byte[] bytes = folderUrl.getBytes(java.nio.charset.StandardCharsets.UTF_8);
            try (ResultSet r = db.bind(sql, Nouns.Legend.MESSAGES.ordinal(), bytes).executeQuery()) {
                while (r.next()) {
                    if (folderUrl.equals(decode(r.getBytes(2)).get("ContainerURL"))) {
                        urls.add(r.getString(1));
                    }
                }
            }
            return urls;
        });
    }

    /** Read from the relation indexes: only the rows of this noun's relations are visited. */
    public Related relatedTo(String url) {
        return db.run(() -> {
            Stored self = find(url);
            return self == null ? new Related(0, new long[0], new long[0], new long[0]) : related(self.id());
        });
    }

    /** The same for the noun of row self, whatever its URL is now. */
    public Related relatedTo(long self) {
        return db.run(() -> related(self));
    }

    private Related related(long self) throws SQLException {
        LongList messages = new LongList();
        LongList files = new LongList();
        LongList people = new LongList();
        String sql = "SELECT n.id, n.legend FROM (SELECT destination AS other, seq FROM relations WHERE source = ?1"
                     + " UNION ALL SELECT source AS other, seq FROM relations WHERE destination = ?1) r"
                     + " JOIN nouns n ON n.id = r.other WHERE n.id <> ?1 GROUP BY n.id ORDER BY min(r.seq)";
        try (ResultSet r = db.bind(sql, self).executeQuery()) {
            while (r.next()) {
                LongList into = listOf(r.getInt(2), messages, files, people);
                if (into != null) {
                    into.add(r.getLong(1));
                }
            }
        }
        return new Related(self, messages.toArray(), files.toArray(), people.toArray());
    }

    /**
     * The nouns related to the noun at url through its first rows relations, in the order of
     * relatedTo: each legend's list begins with them, so a long legend's head is found without
     * reading every related noun. Complete when the relations ran out before the limit.
     */
    public Head head(String url, int rows) {
        return db.run(() -> {
            Stored self = find(url);
            if (self == null) {
                return new Head(0, new long[0], new long[0], new long[0], true);
            }
            LongList messages = new LongList();
            LongList files = new LongList();
            LongList people = new LongList();
            Set<Long> seen = new HashSet<>();
            // Each side comes in the order the relations were made; the two are merged by it.
            String asDestination = "SELECT r.source, r.seq, n.legend FROM relations r JOIN nouns n ON n.id = r.source"
                                   + " WHERE r.destination = ?1 ORDER BY r.seq LIMIT ?2";
            String asSource = "SELECT r.destination, r.seq, n.legend FROM relations r JOIN nouns n"
                              + " ON n.id = r.destination WHERE r.source = ?1 ORDER BY r.seq LIMIT ?2";
            int read = 0;
            try (ResultSet in = db.bind(asDestination, self.id(), rows + 1).executeQuery();
                 ResultSet out = db.bind(asSource, self.id(), rows + 1).executeQuery()) {
                boolean moreIn = in.next();
                boolean moreOut = out.next();
                while ((moreIn || moreOut) && read < rows) {
                    boolean takeIn = moreIn && (!moreOut || in.getLong(2) < out.getLong(2));
                    ResultSet r = takeIn ? in : out;
                    long other = r.getLong(1);
                    LongList into = listOf(r.getInt(3), messages, files, people);
                    if (into != null && other != self.id() && seen.add(other)) {
                        into.add(other);
                    }
                    ++read;
                    if (takeIn) {
                        moreIn = in.next();
                    } else {
                        moreOut = out.next();
                    }
                }
                return new Head(self.id(), messages.toArray(), files.toArray(), people.toArray(), !moreIn && !moreOut);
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

    private static LongList listOf(int legend, LongList messages, LongList files, LongList people) {
        return switch (Nouns.Legend.values()[legend]) {
        case MESSAGES -> messages;
        case FILES -> files;
        case PEOPLE -> people;
        case NONE -> null;
        };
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
        db.call(() -> plugins.put(key, Nouns.withType(plugin)));
    }

    public List<Object> plugins() {
        return db.run(() -> new ArrayList<>(plugins.values().stream().map(Nouns::copy).toList()));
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
        Map<String, Object> merged = stored.noun();
        boolean changed = false;
        for (Map.Entry<String, Object> e : Nouns.copy(noun).entrySet()) {
            // A value the store holds already is not written again: making a known noun
            // active reads alone, and so works while the disk is full.
            if ((forceUpdate || !merged.containsKey(e.getKey()))
                && !Objects.deepEquals(merged.get(e.getKey()), e.getValue())) {
                merged.put(e.getKey(), e.getValue());
                changed = true;
            }
        }
        if (changed) {
            write(stored.id(), merged);
        }
        return stored;
    }

    /** The kinds are tried in their order; within one an exact match before a prefix, then the most recent. */
    private Stored bestMatch(NameMatch match, String typed) throws ServerFault, SQLException {
        for (Nouns.Legend legend : NameMatch.ORDER) {
            Stored best = null;
            int bestGrade = NameMatch.NONE;
            String bestTime = "";
            // Newest rows first, so that of equal matches without a time the one stored last wins.
            String sql = "SELECT id, body FROM nouns WHERE legend = ? ORDER BY id DESC";
            try (ResultSet r = db.bind(sql, legend.ordinal()).executeQuery()) {
                while (r.next()) {
                    Map<String, Object> noun = decode(r.getBytes(2));
                    int grade = match.grade(legend, noun);
                    if (grade == NameMatch.NONE || grade < bestGrade) {
                        continue;
                    }
                    String time = NameMatch.recency(legend, noun);
                    if (grade > bestGrade || time.compareTo(bestTime) > 0) {
                        best = new Stored(r.getLong(1), noun);
                        bestGrade = grade;
                        bestTime = time;
                    }
                }
            }
            if (best != null) {
                return best;
            }
        }
        throw ServerFault.of("errNoNounNamed", "Nothing stored is named ^name^.", "name", typed);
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
        db.update("INSERT INTO nouns(url, legend, body) VALUES (?, ?, ?)", url, legendCode(noun),
                  StoredValue.encode(noun));
        return db.queryLong("SELECT last_insert_rowid()");
    }

    private void write(long id, Map<String, Object> noun) throws SQLException {
        db.update("UPDATE nouns SET legend = ?, body = ? WHERE id = ?", legendCode(noun), StoredValue.encode(noun), id);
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
            db.update("INSERT OR IGNORE INTO relations(source, destination, type) VALUES (?, ?, ?)", relation);
        }
    }

    private static int legendCode(Map<String, Object> noun) { return Nouns.legendOf(noun).ordinal(); }

    private static Map<String, Object> decode(byte[] body) throws SQLException {
        try {
            return StoredValue.decodeStruct(body);
        } catch (StoredValue.Malformed e) {
            throw new SQLException("a stored noun cannot be read: " + e.getMessage(), e);
        }
    }

    /** A growing list of row ids without a box per id. */
    private static final class LongList {
        private long[] items = new long[16];
        private int size;

        void add(long value) {
            if (size == items.length) {
                items = java.util.Arrays.copyOf(items, size * 2);
            }
            items[size++] = value;
        }

        long[] toArray() { return java.util.Arrays.copyOf(items, size); }
    }
}
