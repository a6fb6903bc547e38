package orvane.standin;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.NoSuchFileException;
import java.nio.file.Path;
import java.sql.Connection;
import java.sql.DriverManager;
import java.sql.SQLException;
import java.sql.Statement;

/**
 * Copies a gathering's write-ahead log into the store on a thread and connection of its own.
 * Copied by the connection that commits, the log's pages were written to the store and synced
 * while the gathering waited and every other call waited for the database's lock; copied here,
 * neither waits, as SQLite lets one connection copy while another writes.
 */
final class Checkpointer implements AutoCloseable {
    /** SQLite's page, which the store keeps. */
    private static final long PAGE_BYTES = 4096;

    private final Connection connection;
    private final Path log;
    private final long pagesBytes;
    private final Thread thread;
    private boolean committed;
    private boolean closing;
    private boolean failed;

    private Checkpointer(Connection connection, Path file, int pages) {
        this.connection = connection;
        log = file.resolveSibling(file.getFileName() + "-wal");
        pagesBytes = pages * PAGE_BYTES;
        thread = new Thread(this::run, "store-checkpoint");
        thread.setDaemon(true);
    }

    /** Starts copying the log of the store in file whenever it holds this many pages after a commit. */
    static Checkpointer start(Path file, int pages) throws SQLException {
        Connection c = DriverManager.getConnection("jdbc:sqlite:" + file);
        try (Statement s = c.createStatement()) {
            // It reads only the log's pages, which it copies once each.
            s.execute("PRAGMA cache_size=16");
        } catch (SQLException e) {
            c.close();
            throw e;
        }
        Checkpointer checkpointer = new Checkpointer(c, file, pages);
        checkpointer.thread.start();
        return checkpointer;
    }

    /** The writing connection committed: the log may have grown enough to be copied. */
    synchronized void committed() {
        committed = true;
        notifyAll();
    }

    /**
     * Ends the thread and its connection. What the log holds then is copied by the writer later,
     * as the log of any other call is.
     */
    @Override
    public void close() {
        synchronized (this) {
            closing = true;
            notifyAll();
        }
        try {
            thread.join();
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
        try {
            connection.close();
        } catch (SQLException e) {
            System.err.println("orvane-standin: closing the checkpoint connection: " + e.getMessage());
        }
    }

    private void run() {
        while (true) {
            synchronized (this) {
                while (!committed && !closing) {
                    try {
                        wait();
                    } catch (InterruptedException e) {
                        return;
                    }
                }
                if (closing) {
                    return;
                }
                committed = false;
            }
            if (logBytes() >= pagesBytes) {
                copy();
            }
        }
    }

    private long logBytes() {
        try {
            return Files.size(log);
        } catch (NoSuchFileException e) {
            return 0;
        } catch (IOException e) {
            return pagesBytes;
        }
    }

    /** A copy that cannot be made now (a full disk) is made by a later one, or by the writer's own. */
    private void copy() {
        try (Statement s = connection.createStatement()) {
            s.execute("PRAGMA wal_checkpoint(PASSIVE)");
            failed = false;
        } catch (SQLException e) {
            if (!failed) {
                System.err.println("orvane-standin: copying the write-ahead log into the store: " + e.getMessage());
            }
            failed = true;
        }
    }
}
