package orvane.standin;

import java.sql.Connection;
import java.sql.PreparedStatement;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.sql.Statement;

/**
 * Brings a store written by an earlier server up to the schema of this one, in one transaction:
 * every stored row is kept, and a store whose upgrade fails stays exactly as it was.
 *
 * The first schema matched a typed name by reading every noun of a kind and walked a noun's
 * relations as a source by sorting them all; the second keeps the match keys beside each noun
 * and indexes them, and indexes relations by source in the order they were made. The second found
 * a folder's messages by reading every message; the third keeps each message's folder beside it,
 * indexed, and counted a folder's messages by reading its whole part of that index; the fourth
 * keeps how many messages each folder holds, updated by the store itself as messages come, go and
 * move.
 */
final class SchemaUpgrade {
    static final String RELATIONS_BY_SOURCE = "CREATE INDEX relations_by_source ON relations(source, seq)";
    static final String NOUNS_BY_NAME = "CREATE INDEX nouns_by_name ON nouns(legend, name_key, recency)";
    static final String NOUNS_BY_ADDRESS =
        "CREATE INDEX nouns_by_address ON nouns(legend, address_key, recency) WHERE address_key IS NOT NULL";
    static final String NOUNS_BY_CONTAINER =
        "CREATE INDEX nouns_by_container ON nouns(legend, container) WHERE container IS NOT NULL";
    static final String FOLDER_COUNTS = "CREATE TABLE folder_counts(legend INTEGER NOT NULL, container TEXT NOT NULL,"
        + " messages INTEGER NOT NULL, PRIMARY KEY(legend, container)) WITHOUT ROWID";
    static final String[] FOLDER_COUNT_TRIGGERS = {
        "CREATE TRIGGER folder_counts_added AFTER INSERT ON nouns WHEN new.container IS NOT NULL BEGIN"
            + " INSERT INTO folder_counts VALUES (new.legend, new.container, 1)"
            + " ON CONFLICT DO UPDATE SET messages = messages + 1; END",
        "CREATE TRIGGER folder_counts_removed AFTER DELETE ON nouns WHEN old.container IS NOT NULL BEGIN"
            + " UPDATE folder_counts SET messages = messages - 1"
            + " WHERE legend = old.legend AND container = old.container; END",
        "CREATE TRIGGER folder_counts_moved AFTER UPDATE OF legend, container ON nouns"
            + " WHEN old.legend IS NOT new.legend OR old.container IS NOT new.container BEGIN"
            + " UPDATE folder_counts SET messages = messages - 1"
            + " WHERE legend = old.legend AND container = old.container;"
            + " INSERT INTO folder_counts SELECT new.legend, new.container, 1 WHERE new.container IS NOT NULL"
            + " ON CONFLICT DO UPDATE SET messages = messages + 1; END",
    };
    private static final int FIRST_VERSION = 1;
    private static final int SECOND_VERSION = 2;
    private static final int THIRD_VERSION = 3;

    private SchemaUpgrade() {}

    /** Whether a store of this schema version is read, upgraded first where it is older. */
    static boolean reads(int version) { return version >= FIRST_VERSION && version <= Database.SCHEMA_VERSION; }

    /**
     * Upgrades the store on c, in auto-commit mode, unless another server did while this one
     * waited for the write lock.
     */
    static void run(Connection c) throws SQLException {
        try (Statement s = c.createStatement()) {
            s.execute("BEGIN IMMEDIATE");
            try {
                int version;
                try (ResultSet r = s.executeQuery("PRAGMA user_version")) {
                    version = r.next() ? r.getInt(1) : 0;
                }
                if (version == FIRST_VERSION) {
                    fromFirst(c, s);
                }
                if (version == FIRST_VERSION || version == SECOND_VERSION) {
                    fromSecond(c, s);
                }
                if (version >= FIRST_VERSION && version <= THIRD_VERSION) {
                    fromThird(s);
                }
                s.execute("PRAGMA user_version=" + Database.SCHEMA_VERSION);
                s.execute("COMMIT");
            } catch (SQLException | RuntimeException e) {
                s.execute("ROLLBACK");
                throw e;
            }
        }
    }

    private static void fromFirst(Connection c, Statement s) throws SQLException {
        s.execute("ALTER TABLE nouns ADD COLUMN name_key TEXT");
        s.execute("ALTER TABLE nouns ADD COLUMN address_key TEXT");
        s.execute("ALTER TABLE nouns ADD COLUMN recency TEXT NOT NULL DEFAULT ''");
        try (ResultSet r = s.executeQuery("SELECT id, body FROM nouns");
             PreparedStatement keys =
                 c.prepareStatement("UPDATE nouns SET name_key = ?, address_key = ?, recency = ? WHERE id = ?")) {
            while (r.next()) {
                NameKeys k;
                try {
                    k = NameKeys.of(StoredValue.decodeStruct(r.getBytes(2)));
                } catch (StoredValue.Malformed e) {
                    // Kept as it is; only a typed name cannot find it, as before it could not be read.
                    continue;
                }
                keys.setString(1, k.name());
                keys.setString(2, k.address());
                keys.setString(3, k.recency());
                keys.setLong(4, r.getLong(1));
                keys.executeUpdate();
            }
        }
        s.execute(RELATIONS_BY_SOURCE);
        s.execute(NOUNS_BY_NAME);
        s.execute(NOUNS_BY_ADDRESS);
    }

    private static void fromSecond(Connection c, Statement s) throws SQLException {
        s.execute("ALTER TABLE nouns ADD COLUMN container TEXT");
        try (ResultSet r = s.executeQuery("SELECT id, body FROM nouns WHERE legend = " + Nouns.Legend.MESSAGES.ordinal());
             PreparedStatement folder = c.prepareStatement("UPDATE nouns SET container = ? WHERE id = ?")) {
            while (r.next()) {
                String container;
                try {
                    container = NounStore.containerOf(StoredValue.decodeStruct(r.getBytes(2)));
                } catch (StoredValue.Malformed e) {
                    continue; // as in the first upgrade
                }
                if (container != null) {
                    folder.setString(1, container);
                    folder.setLong(2, r.getLong(1));
                    folder.executeUpdate();
                }
            }
        }
        s.execute(NOUNS_BY_CONTAINER);
    }

    private static void fromThird(Statement s) throws SQLException {
        s.execute(FOLDER_COUNTS);
        s.execute("INSERT INTO folder_counts SELECT legend, container, count(*) FROM nouns"
                  + " WHERE container IS NOT NULL GROUP BY legend, container");
        for (String trigger : FOLDER_COUNT_TRIGGERS) {
            s.execute(trigger);
        }
    }
}
