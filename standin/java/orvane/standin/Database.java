package orvane.standin;

import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.sql.Connection;
import java.sql.DriverManager;
import java.sql.PreparedStatement;
import java.sql.ResultSet;
import java.sql.SQLException;
import java.sql.Statement;
import java.time.LocalDateTime;
import java.time.format.DateTimeFormatter;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.concurrent.Callable;
import java.util.concurrent.locks.ReentrantLock;

/**
 * The server's embedded SQLite database: one writing connection, one fair lock over the server's
 * state, and one transaction per server call however many stores the call touches. A gathering's
 * writes share transactions instead (see {@link #gathering}), so that it never holds the lock for
 * longer than one message. A call that may write takes the writing connection before the lock,
 * and its transaction ends (its commit, and the log's copy into the file that may come with it)
 * once the lock is let go, holding the writing connection alone. Nobody waits for the writing
 * connection while holding the lock: a call that uses only the server's state (see {@link #state};
 * the active noun, the plug-ins) waits for no commit, a gathering's batch among them, nor for a
 * writing call that waits for one; a call that only reads the store reads it on a connection of
 * its own (see {@link #read}), as it was last committed, and waits for neither. Without a
 * folder the database lives in memory and is gone when the server stops; with one it is
 * FOLDER/orvane.db in WAL mode, and a file that cannot be read is moved aside (never written over)
 * and the server starts empty.
 */
final class Database implements AutoCloseable {
    static final String FILE_NAME = "orvane.db";
    /**
     * The schema this server writes; a file of an older version is brought up to it as it opens
     * (see {@link SchemaUpgrade}), a file of any other is not read.
     */
    static final int SCHEMA_VERSION = 4;
    /** SQLite's result codes for a file that is damaged or not a database at all. */
    private static final int SQLITE_CORRUPT = 11;
    private static final int SQLITE_NOTADB = 26;
    private static final int BUSY_TIMEOUT_MILLIS = 10_000;
    private static final int CACHE_KIB = 16 * 1024;
    /** A reading connection's page cache: a look-up's index pages and its rows. */
    private static final int READER_CACHE_KIB = 1024;
    /**
     * A gathering commits its finished messages at the latest after this many, or this long after
     * the first of them, when nobody asked for the lock meanwhile. A commit writes every page the
     * transaction changed, and each message changes pages of several indexes all over the file:
     * the more messages share a commit, the fewer times each page is written.
     */
    private static final int GATHERED_UNITS_PER_COMMIT = 2000;
    private static final long GATHERED_NANOS_PER_COMMIT = 500_000_000L;

    /** SQLite's own interval, and a gathering's: 8,192 pages of 4 KiB. */
    private static final int CHECKPOINT_PAGES = 1000;
    private static final int GATHERING_CHECKPOINT_PAGES = 8192;

    private static final String[] SCHEMA = {
        // The keys a typed name is matched against (NameKeys) and a message's folder come after the
        // body, as the upgrades from the earlier schemas added them.
        "CREATE TABLE nouns(id INTEGER PRIMARY KEY, url TEXT NOT NULL UNIQUE, legend INTEGER NOT NULL,"
            + " body BLOB NOT NULL, name_key TEXT, address_key TEXT, recency TEXT NOT NULL DEFAULT '', container TEXT)",
        // seq keeps the order in which relations were made; the unique key serves look-ups of a
        // pair; the two indexes walk one noun's relations in their order, from either end.
        "CREATE TABLE relations(seq INTEGER PRIMARY KEY, source INTEGER NOT NULL, destination INTEGER NOT NULL,"
            + " type TEXT NOT NULL, UNIQUE(source, destination, type))",
        "CREATE INDEX relations_by_destination ON relations(destination, seq)",
        SchemaUpgrade.RELATIONS_BY_SOURCE,
        SchemaUpgrade.NOUNS_BY_NAME,
        SchemaUpgrade.NOUNS_BY_ADDRESS,
        SchemaUpgrade.NOUNS_BY_CONTAINER,
        SchemaUpgrade.FOLDER_COUNTS,
        SchemaUpgrade.FOLDER_COUNT_TRIGGERS[0],
        SchemaUpgrade.FOLDER_COUNT_TRIGGERS[1],
        SchemaUpgrade.FOLDER_COUNT_TRIGGERS[2],
        "CREATE TABLE agents(position INTEGER PRIMARY KEY, url TEXT NOT NULL UNIQUE, kind TEXT NOT NULL,"
            + " task_steps INTEGER NOT NULL)",
        "CREATE TABLE agent_properties(agent TEXT NOT NULL, persistent INTEGER NOT NULL, name TEXT NOT NULL,"
            + " value BLOB NOT NULL, PRIMARY KEY(agent, persistent, name)) WITHOUT ROWID",
        "CREATE TABLE tasks(position INTEGER PRIMARY KEY, agent TEXT NOT NULL, task_id TEXT NOT NULL,"
            + " max_items INTEGER NOT NULL, current_item INTEGER NOT NULL, UNIQUE(agent, task_id))",
    };

    /** A piece of work done inside the call's transaction. */
    interface Work<T> {
        T run() throws ServerFault, SQLException;
    }

    /** A database failure while serving a call; the call is answered with an internal fault. */
    static final class Failure extends RuntimeException {
        private static final long serialVersionUID = 1L;

        Failure(SQLException cause) { super(cause.getMessage(), cause); }
    }

    private final Connection connection;
    /** Why the last write failed, until a write succeeds again; null while writes work. */
    private volatile String cannotWrite;
    /** Whether the transaction under way has written. */
    private boolean wrote;
    /** Writes made through this connection; the caller holds the lock. */
    private long writes;
    /**
     * Fair: a call that waits gets the lock before a gathering that releases it takes it again.
     * Held while a call works; guards the server's state held in memory beside the store.
     */
    private final ReentrantLock lock = new ReentrantLock(true);
    /**
     * The writing connection's, and what is kept of its transaction: taken by a call that may write
     * before the lock, held with it while the call works and alone while the transaction ends.
     * Taken before the lock, never while holding it.
     */
    private final ReentrantLock writer = new ReentrantLock(true);
    /**
     * The reading connections no read uses now, each kept for the next; a read that finds none
     * opens one. Threads come and go (the server's idle workers end), the connections stay few.
     */
    private final java.util.ArrayDeque<Reader> idleReaders = new java.util.ArrayDeque<>();
    private boolean closed;
    /** The connection this thread's read is under way on, or null. */
    private final ThreadLocal<Reader> reading = new ThreadLocal<>();
    private final Map<String, PreparedStatement> statements = new HashMap<>();
    /**
     * Whether a statement failed in the work under way. The driver finalizes a statement whose
     * execution failed (a full disk, say), and a kept one would fail for good after it: the kept
     * statements are dropped once the outermost work ends, and prepared again as they are used.
     */
    private boolean statementFailed;
    /** True when the schema was created by this open: there is nothing stored yet. */
    private final boolean created;
    private int depth;
    /** The outermost call under way that used the writing connection, or null; under the lock. */
    private CallOnWriter onWriter;
    /** Whether the outermost call under way uses the server's state alone; under the lock. */
    private boolean stateOnly;
    /** The thread whose calls are units of a shared transaction, or null. */
    private volatile Thread gatherer;
    /** Finished units of the gatherer not committed yet, and when the first of them finished. */
    private int pendingUnits;
    private long pendingSince;
    /** Rows the gatherers have written since the database opened; only a gatherer writes it. */
    private long gatheredWrites;
    /**
     * Counts what may have changed the store behind a gatherer's back: another thread's write,
     * anything rolled back. What a gatherer keeps of the store between its units holds only while
     * this stays the same.
     */
    private long otherChanges;

    /** The store's file, or null for a store in memory. */
    private final Path file;
    /** Copies the log into the file while a gathering writes; null otherwise. */
    private volatile Checkpointer checkpointer;

    private Database(Connection connection, boolean created, Path file) {
        this.connection = connection;
        this.created = created;
        this.file = file;
    }

    static {
        locateNative();
    }

    /**
     * The driver loads its native library from the library path. A server started with a path of
     * its own that lacks it (the launcher names only the server home's lib/) is pointed at the
     * folder where the build found it.
     */
    private static void locateNative() {
        if (System.getProperty("org.sqlite.lib.path") != null) {
            return;
        }
        for (String folder : System.getProperty("java.library.path", "").split(File.pathSeparator)) {
            if (!folder.isEmpty() && Files.exists(Path.of(folder, SqliteDriver.NATIVE_NAME))) {
                return;
            }
        }
        System.setProperty("org.sqlite.lib.path", SqliteDriver.NATIVE_FOLDER);
        System.setProperty("org.sqlite.lib.name", SqliteDriver.NATIVE_NAME);
    }

    static Database inMemory() throws IOException {
        try {
            Connection c = DriverManager.getConnection("jdbc:sqlite::memory:");
            createSchema(c);
            return new Database(prepare(c), true, null);
        } catch (SQLException e) {
            throw new IOException("cannot create the in-memory database: " + e.getMessage(), e);
        }
    }

    /** Opens FOLDER/orvane.db, moving a file that cannot be read aside first. */
    static Database open(Path folder) throws IOException {
        PrivateFiles.folder(folder);
        Path file = folder.resolve(FILE_NAME);
        // Private from its first byte; SQLite gives its -wal and -shm files the same mode.
        PrivateFiles.file(file);
        for (String companion : new String[] {"-wal", "-shm"}) {
            PrivateFiles.checkIfPresent(file.resolveSibling(FILE_NAME + companion));
        }
        try {
            return openFile(file);
        } catch (Damaged damaged) {
            Path aside = moveAside(file);
            System.err.println("orvane-standin: the database " + file + " cannot be read (" + damaged.getMessage()
                               + "); it is kept as " + aside + " and the server starts empty");
            try {
                PrivateFiles.file(file);
                return openFile(file);
            } catch (Damaged again) {
                throw new IOException("cannot create the database " + file + ": " + again.getMessage());
            }
        }
    }

    /** Whether nothing had been stored before this start. */
    boolean isNew() { return created; }

    /**
     * Runs the work under the lock; the outermost work of a thread is one transaction, committed
     * when it returns and rolled back when it throws. The gatherer's outermost work is a unit of
     * the shared transaction instead: rolled back alone when it throws, and committed with the
     * units before it once enough of them are pending, or enough time has passed since the first,
     * or another thread's call writes. The outermost work waits for the writing connection first,
     * holding nothing.
     */
    <T> T call(Work<T> work) throws ServerFault {
        if (reading.get() != null) {
            // Work of a read: on its reading connection, which refuses writes, outside the lock.
            try {
                return work.run();
            } catch (SQLException e) {
                throw new Failure(e);
            }
        }
        try {
            return locked(work, false);
        } finally {
            // Between two units, where no call waits on the gatherer for the collection.
            if (gatherer == Thread.currentThread() && !lock.isHeldByCurrentThread()) {
                MemoryRelease.whileGathering();
            }
        }
    }

    /**
     * Runs work that uses only the server's state held in memory, never the store, under the lock
     * alone: it waits for no writer's transaction, nor for a writing call waiting for one. Within
     * another call it runs as part of that call. Work that uses the store here is a fault of the
     * code, refused.
     */
    <T> T state(Work<T> work) throws ServerFault {
        if (reading.get() != null || lock.isHeldByCurrentThread()) {
            return call(work);
        }
        return locked(work, true);
    }

    /** Like {@link #state} for work that raises no faults. */
    <T> T runState(Work<T> work) {
        try {
            return state(work);
        } catch (ServerFault f) {
            throw new IllegalStateException(f);
        }
    }

    private <T> T locked(Work<T> work, boolean onStateAlone) throws ServerFault {
        boolean outer = !lock.isHeldByCurrentThread();
        boolean writerTaken = outer && !onStateAlone && !writer.isHeldByCurrentThread();
        if (writerTaken) {
            writer.lock();
        }
        try {
            lock.lock();
        } catch (RuntimeException | Error e) {
            if (writerTaken) {
                writer.unlock();
            }
            throw e;
        }
        boolean stateHeld = true;
        if (outer) {
            stateOnly = onStateAlone;
        }
        ++depth;
        boolean done = false;
        try {
            T result = work.run();
            done = true;
            return result;
        } catch (SQLException e) {
            if (onWriter != null) {
                statementFailed = true;
                if (wrote) {
                    cannotWrite = e.getMessage();
                }
            }
            throw new Failure(e);
        } finally {
            --depth;
            if (outer) {
                CallOnWriter held = onWriter;
                onWriter = null;
                stateOnly = false;
                // The transaction ends on the writing connection alone: a call that reads the
                // state meanwhile waits for no commit, nor the log's copy after one.
                lock.unlock();
                stateHeld = false;
                if (held != null) {
                    endOnWriter(held, done, writerTaken);
                } else if (writerTaken) {
                    writer.unlock();
                }
            }
            if (stateHeld) {
                lock.unlock();
            }
        }
    }

    /**
     * What a call that used the writing connection began with; the writer's end of the call reads
     * it after the lock is let go.
     */
    private record CallOnWriter(boolean unit, boolean amid, long writesBefore) {}

    /**
     * Begins the call's work on the writing connection, the first time it uses it. Amid the
     * gatherer's finished units the call is undone alone when it fails, and commits them only when
     * it wrote.
     */
    private void takeWriter() {
        if (onWriter != null || !lock.isHeldByCurrentThread() || depth == 0) {
            return;
        }
        if (stateOnly || !writer.isHeldByCurrentThread()) {
            // Waiting for the writer here would keep every call that reads the state waiting too.
            throw new IllegalStateException("a call on the server's state alone used the store");
        }
        boolean unit = gatherer == Thread.currentThread();
        boolean amid = !unit && pendingUnits > 0;
        // Set first: the savepoint's own statement uses the connection too.
        onWriter = new CallOnWriter(unit, amid, writes);
        if (unit || amid) {
            try {
                savepoint();
            } catch (RuntimeException e) {
                onWriter = null;
                throw e;
            }
        }
    }

    private void endOnWriter(CallOnWriter call, boolean done, boolean writerTaken) {
        try {
            if (call.unit()) {
                finishUnit(done);
            } else if (call.amid()) {
                finishAmid(done, writes != call.writesBefore());
            } else {
                finish(done);
            }
        } finally {
            if (statementFailed) {
                dropStatements();
            }
            if (writerTaken) {
                writer.unlock();
            }
        }
    }

    /**
     * Runs work that only reads the store on a reading connection no other read uses meanwhile,
     * in a transaction of its own: it reads the store as last committed, whole, and waits neither for
     * the lock nor for a writer's transaction. Within a call, on the gathering's thread, or for a
     * store in memory, it runs as a call (a writer reads what it wrote itself, committed or not).
     */
    <T> T read(Work<T> work) throws ServerFault {
        if (file == null || gatherer == Thread.currentThread() || lock.isHeldByCurrentThread()
            || writer.isHeldByCurrentThread()) {
            return call(work);
        }
        Reader r;
        synchronized (idleReaders) {
            r = idleReaders.pollFirst();
        }
        if (r == null) {
            try {
                r = Reader.open(file);
            } catch (SQLException e) {
                System.err.println("orvane-standin: reading on the writing connection: " + e.getMessage());
                return call(work);
            }
        }
        reading.set(r);
        try {
            return work.run();
        } catch (SQLException e) {
            r.dropStatements();
            throw new Failure(e);
        } catch (Failure e) {
            r.dropStatements();
            throw e;
        } finally {
            reading.remove();
            r.end();
            release(r);
        }
    }

    /** Keeps a reading connection for the next read, or closes it once the store is closed. */
    private void release(Reader r) {
        synchronized (idleReaders) {
            if (!closed) {
                idleReaders.addFirst(r);
                return;
            }
        }
        r.close();
    }

    /** A reading connection: it refuses writes, and keeps its statements. */
    private static final class Reader {
        private final Connection connection;
        private final Map<String, PreparedStatement> statements = new HashMap<>();

        private Reader(Connection connection) { this.connection = connection; }

        static Reader open(Path file) throws SQLException {
            Connection c = DriverManager.getConnection("jdbc:sqlite:" + file);
            try (Statement s = c.createStatement()) {
                s.execute("PRAGMA busy_timeout=" + BUSY_TIMEOUT_MILLIS);
                s.execute("PRAGMA query_only=1");
                s.execute("PRAGMA cache_size=-" + READER_CACHE_KIB);
                s.execute("PRAGMA temp_store=MEMORY");
                c.setAutoCommit(false);
            } catch (SQLException e) {
                closeQuietly(c);
                throw e;
            }
            return new Reader(c);
        }

        PreparedStatement statement(String sql) throws SQLException {
            PreparedStatement s = statements.get(sql);
            if (s == null) {
                s = connection.prepareStatement(sql);
                statements.put(sql, s);
            }
            return s;
        }

        /** Gives the pages its cache holds back; nothing is read meanwhile. */
        void shrink() {
            try (Statement s = connection.createStatement()) {
                s.execute("PRAGMA shrink_memory");
            } catch (SQLException e) {
                System.err.println("orvane-standin: releasing a reading connection's memory: " + e.getMessage());
            }
            end();
        }

        /** Ends the read's transaction, so that the log may start over behind it. */
        void end() {
            try {
                connection.rollback();
            } catch (SQLException e) {
                dropStatements();
            }
        }

        void dropStatements() {
            for (PreparedStatement s : statements.values()) {
                try {
                    s.close();
                } catch (SQLException e) {
                    // finalized already
                }
            }
            statements.clear();
        }

        void close() {
            dropStatements();
            closeQuietly(connection);
        }
    }

    /**
     * Runs the work outside the lock with this thread's calls as units of shared transactions;
     * what it finished is committed when it returns or throws. A gathering that writes each
     * message as it is read thus takes the lock message by message, yet commits a batch at once.
     */
    <T> T gathering(Callable<T> work) throws Exception {
        // Before the log's copier starts, which takes the priority over; the crawl's readers too.
        BackgroundPriority.lowerThisThread(BackgroundPriority.GATHERING);
        gatherer = Thread.currentThread();
        startCheckpointer();
        try {
            return work.call();
        } finally {
            gatherer = null;
            writer.lock();
            try {
                commitPending();
            } finally {
                writer.unlock();
            }
            stopCheckpointer();
        }
    }

    /**
     * While gathering, the log is copied into the file by a connection of its own after each
     * commit (see {@link Checkpointer}), and by this one less often than otherwise.
     */
    private void startCheckpointer() {
        checkpointEvery(GATHERING_CHECKPOINT_PAGES);
        if (file != null) {
            try {
                checkpointer = Checkpointer.start(file.toString());
            } catch (SQLException e) {
                System.err.println("orvane-standin: the log is copied by the writer alone: " + e.getMessage());
            }
        }
    }

    private void stopCheckpointer() {
        Checkpointer stopping = checkpointer;
        checkpointer = null;
        if (stopping != null) {
            stopping.close();
        }
        checkpointEvery(CHECKPOINT_PAGES);
    }

    /**
     * How many pages the write-ahead log takes before they are copied into the file. A gathering
     * changes the same index pages commit after commit; copied less often, each is copied once for
     * many commits (the log on disk grows to this many pages meanwhile).
     */
    private void checkpointEvery(int pages) {
        writer.lock();
        try (Statement s = connection.createStatement()) {
            s.execute("PRAGMA wal_autocheckpoint=" + pages);
        } catch (SQLException e) {
            System.err.println("orvane-standin: setting the checkpoint interval: " + e.getMessage());
        } finally {
            writer.unlock();
        }
    }

    /** Like {@link #call} for work that raises no faults. */
    <T> T run(Work<T> work) {
        try {
            return call(work);
        } catch (ServerFault f) {
            throw new IllegalStateException(f);
        }
    }

    /**
     * A prepared statement for parameterised SQL, kept for the connection's life: on this
     * thread's reading connection while it reads.
     */
    PreparedStatement statement(String sql) throws SQLException {
        Reader r = reading.get();
        if (r != null) {
            return r.statement(sql);
        }
        takeWriter();
        PreparedStatement s = statements.get(sql);
        if (s == null) {
            s = connection.prepareStatement(sql);
            statements.put(sql, s);
        }
        return s;
    }

    int update(String sql, Object... parameters) throws SQLException {
        return writing(sql, parameters).executeUpdate();
    }

    /**
     * Runs an insert whose RETURNING clause gives the new row's id: the id, or null when no row
     * was inserted (a conflict the statement lets pass).
     */
    Long insertReturningId(String sql, Object... parameters) throws SQLException {
        try (ResultSet r = writing(sql, parameters).executeQuery()) {
            return r.next() ? r.getLong(1) : null;
        }
    }

    private PreparedStatement writing(String sql, Object... parameters) throws SQLException {
        if (reading.get() != null) {
            throw new SQLException("a call that only reads the store wrote to it: " + sql);
        }
        PreparedStatement s = bind(sql, parameters);
        wrote = true;
        ++writes;
        if (Thread.currentThread() == gatherer) {
            ++gatheredWrites;
        } else {
            ++otherChanges;
        }
        return s;
    }

    /** Whether the caller runs as a unit of the gathering; the caller holds the lock. */
    boolean inGatheringUnit() { return depth > 0 && gatherer == Thread.currentThread(); }

    /**
     * Changes since the database opened that no gatherer's kept unit made (see otherChanges);
     * the caller holds the lock.
     */
    long otherChanges() {
        takeWriter();
        return otherChanges;
    }

    /** How many writes the gatherer's units made so far; for the gatherer's own thread. */
    long gatheredWrites() { return gatheredWrites; }

    /**
     * Why the store cannot write (a full disk, say), until a write succeeds again; null while it
     * can. Reads go on either way.
     */
    String writeFailure() { return cannotWrite; }

    PreparedStatement bind(String sql, Object... parameters) throws SQLException {
        PreparedStatement s = statement(sql);
        for (int i = 0; i < parameters.length; ++i) {
            s.setObject(i + 1, parameters[i]);
        }
        return s;
    }

    /** The first column of the first row as a long, or null when there is no row. */
    Long queryLong(String sql, Object... parameters) throws SQLException {
        try (ResultSet r = bind(sql, parameters).executeQuery()) {
            return r.next() ? r.getLong(1) : null;
        }
    }

    /**
     * Gives the page cache SQLite filled while gathering back to the system, and the caches the
     * reading connections filled while the calls beside it read: each is taken from the idle ones
     * meanwhile, so no read uses it, and a read that finds none opens another.
     */
    void releaseMemory() {
        writer.lock();
        try (Statement s = connection.createStatement()) {
            s.execute("PRAGMA shrink_memory");
        } catch (SQLException e) {
            System.err.println("orvane-standin: releasing the database's memory: " + e.getMessage());
        } finally {
            writer.unlock();
        }
        List<Reader> idle;
        synchronized (idleReaders) {
            idle = new ArrayList<>(idleReaders);
            idleReaders.clear();
        }
        for (Reader r : idle) {
            r.shrink();
            release(r);
        }
    }

    /** Lets the kept statements go; the caller holds the lock and no work of it is under way. */
    private void dropStatements() {
        statementFailed = false;
        for (PreparedStatement s : statements.values()) {
            try {
                s.close();
            } catch (SQLException e) {
                // finalized already
            }
        }
        statements.clear();
    }

    @Override
    public void close() {
        writer.lock();
        lock.lock();
        try {
            commitPending();
            dropStatements();
            synchronized (idleReaders) {
                closed = true;
                idleReaders.forEach(Reader::close);
                idleReaders.clear();
            }
            connection.close();
        } catch (SQLException e) {
            System.err.println("orvane-standin: closing the database: " + e.getMessage());
        } finally {
            lock.unlock();
            writer.unlock();
        }
    }

    /**
     * A unit's or an amid call's savepoint, by statements prepared once: the driver's own
     * savepoints compile their statements anew each time, which cost a gathering more than the
     * savepoint itself. At most one is open at a time, so one name serves.
     */
    private void savepoint() {
        try {
            statement("SAVEPOINT unit").execute();
        } catch (SQLException e) {
            dropStatements();
            throw new Failure(e);
        }
    }

    private void finishUnit(boolean keep) {
        endSavepoint(keep);
        if (!keep) {
            return;
        }
        if (pendingUnits++ == 0) {
            pendingSince = System.nanoTime();
        }
        if (pendingUnits >= GATHERED_UNITS_PER_COMMIT || System.nanoTime() - pendingSince >= GATHERED_NANOS_PER_COMMIT) {
            commitPending();
        }
    }

    /** A call amid the gatherer's pending units ends: when it wrote, all is committed now. */
    private void finishAmid(boolean keep, boolean wroteHere) {
        endSavepoint(keep);
        if (keep && wroteHere) {
            commitPending();
        }
    }

    /** Keeps or undoes what was done since the savepoint, and lets the savepoint go. */
    private void endSavepoint(boolean keep) {
        try {
            if (!keep) {
                ++otherChanges;
                statement("ROLLBACK TO unit").execute();
            }
            statement("RELEASE unit").execute();
        } catch (SQLException e) {
            // SQLite may have ended the whole transaction itself: the units pending in it are gone.
            pendingUnits = 0;
            restart();
            throw new Failure(e);
        }
    }

    /** Commits the gatherer's finished units; the caller holds the lock. */
    private void commitPending() {
        if (pendingUnits == 0) {
            return;
        }
        pendingUnits = 0;
        finish(true);
        Checkpointer copier = checkpointer;
        if (copier != null) {
            copier.committed();
        }
    }

    private void finish(boolean commit) {
        boolean writing = wrote;
        wrote = false;
        if (!commit) {
            ++otherChanges;
        }
        try {
            if (commit) {
                connection.commit();
                if (writing) {
                    cannotWrite = null;
                }
            } else {
                connection.rollback();
            }
        } catch (SQLException e) {
            restart();
            if (commit) {
                if (writing) {
                    cannotWrite = e.getMessage();
                }
                throw new Failure(e);
            }
            System.err.println("orvane-standin: rolling back: " + e.getMessage());
        }
    }

    /**
     * After a commit or rollback failed: a full disk, for one, makes SQLite roll the transaction
     * back by itself, and the driver, not told, would begin no new one, so that every later call
     * failed. Whatever is left of the transaction is rolled back and a new one begun.
     */
    private void restart() {
        ++otherChanges;
        dropStatements();
        try (Statement s = connection.createStatement()) {
            s.execute("ROLLBACK");
        } catch (SQLException e) {
            // no transaction was left
        }
        try {
            connection.setAutoCommit(true);
        } catch (SQLException e) {
            // the driver's commit found no transaction; it counts as in auto-commit all the same
        }
        try {
            connection.setAutoCommit(false);
        } catch (SQLException e) {
            System.err.println("orvane-standin: the database cannot begin a transaction: " + e.getMessage());
        }
    }

    /** A file that is damaged, not a database, or of a schema this server does not know. */
    private static final class Damaged extends Exception {
        private static final long serialVersionUID = 1L;

        Damaged(String reason) { super(reason); }
    }

    private static Database openFile(Path file) throws IOException, Damaged {
        Connection c = null;
        try {
            c = DriverManager.getConnection("jdbc:sqlite:" + file);
            try (Statement s = c.createStatement()) {
                s.execute("PRAGMA busy_timeout=" + BUSY_TIMEOUT_MILLIS);
            }
            // Read before anything is written: a file that fails here stays exactly as it was.
            checkReadable(c);
            int version = userVersion(c);
            boolean empty = version == 0 && !hasTables(c);
            if (!empty && !SchemaUpgrade.reads(version)) {
                throw new Damaged("schema version " + version + ", this server reads " + SCHEMA_VERSION);
            }
            try (Statement s = c.createStatement()) {
                s.execute("PRAGMA journal_mode=WAL");
                // In WAL mode a commit survives the server being killed; only a power cut may
                // lose the last ones.
                s.execute("PRAGMA synchronous=NORMAL");
                // The page cache is native memory, not the Java heap: large enough for the URL
                // index's upper levels and a busy legend's relations while a crawl writes, small
                // enough that a large gathering keeps the server within its memory.
                s.execute("PRAGMA cache_size=-" + CACHE_KIB);
            }
            boolean created = empty && createSchemaOnce(c);
            if (!empty && version != SCHEMA_VERSION) {
                SchemaUpgrade.run(c);
            }
            try (Statement s = c.createStatement()) {
                // Each message a gathering stores is undone alone when it fails: a savepoint whose
                // journal holds the first copy of every page the message changes, a dozen or so.
                // On disk that journal cost more than the message's own writes; in memory it is
                // a copy. Nothing this store runs sorts or keeps more than a few rows apart.
                s.execute("PRAGMA temp_store=MEMORY");
            }
            Database db = new Database(prepare(c), created, file);
            c = null;
            return db;
        } catch (SQLException e) {
            if (isDamage(e)) {
                throw new Damaged(e.getMessage());
            }
            throw new IOException("cannot open the database " + file + ": " + e.getMessage(), e);
        } finally {
            closeQuietly(c);
        }
    }

    private static void checkReadable(Connection c) throws SQLException, Damaged {
        try (Statement s = c.createStatement(); ResultSet r = s.executeQuery("PRAGMA quick_check")) {
            String first = r.next() ? r.getString(1) : "no answer";
            if (!"ok".equals(first)) {
                throw new Damaged("integrity check: " + first);
            }
        }
    }

    private static int userVersion(Connection c) throws SQLException {
        try (Statement s = c.createStatement(); ResultSet r = s.executeQuery("PRAGMA user_version")) {
            return r.next() ? r.getInt(1) : 0;
        }
    }

    private static boolean hasTables(Connection c) throws SQLException {
        try (Statement s = c.createStatement();
             ResultSet r = s.executeQuery("SELECT count(*) FROM sqlite_master")) {
            return r.next() && r.getInt(1) > 0;
        }
    }

    private static void createSchema(Connection c) throws SQLException {
        c.setAutoCommit(false);
        try (Statement s = c.createStatement()) {
            for (String sql : SCHEMA) {
                s.execute(sql);
            }
            s.execute("PRAGMA user_version=" + SCHEMA_VERSION);
        }
        c.commit();
    }

    /**
     * Creates the schema in one write transaction, taken before the store is looked at again: of
     * two opens of one new file only the first creates it, and the other finds it made. True
     * when this open created it.
     */
    private static boolean createSchemaOnce(Connection c) throws SQLException {
        try (Statement s = c.createStatement()) {
            s.execute("BEGIN IMMEDIATE");
            try {
                if (hasTables(c)) {
                    s.execute("COMMIT");
                    return false;
                }
                for (String sql : SCHEMA) {
                    s.execute(sql);
                }
                s.execute("PRAGMA user_version=" + SCHEMA_VERSION);
                s.execute("COMMIT");
                return true;
            } catch (SQLException e) {
                s.execute("ROLLBACK");
                throw e;
            }
        }
    }

    private static Connection prepare(Connection c) throws SQLException {
        c.setAutoCommit(false);
        return c;
    }

    private static boolean isDamage(SQLException e) {
        int code = e.getErrorCode() & 0xff;
        return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
    }

    /** Renames the file and its WAL companions to one free name beside them. */
    private static Path moveAside(Path file) throws IOException {
        String stamp = LocalDateTime.now().format(DateTimeFormatter.ofPattern("yyyyMMdd-HHmmss"));
        Path aside = file.resolveSibling(file.getFileName() + ".damaged-" + stamp);
        for (int n = 2; Files.exists(aside); ++n) {
            aside = file.resolveSibling(file.getFileName() + ".damaged-" + stamp + "-" + n);
        }
        for (String suffix : new String[] {"-wal", "-shm"}) {
            Path companion = file.resolveSibling(file.getFileName() + suffix);
            if (Files.exists(companion)) {
                Files.move(companion, aside.resolveSibling(aside.getFileName() + suffix),
                           StandardCopyOption.ATOMIC_MOVE);
            }
        }
        Files.move(file, aside, StandardCopyOption.ATOMIC_MOVE);
        return aside;
    }

    private static void closeQuietly(Connection c) {
        if (c == null) {
            return;
        }
        try {
            c.close();
        } catch (SQLException e) {
            // Nothing was written through it.
        }
    }
}
