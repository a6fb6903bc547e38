package orvane.standin;

import java.sql.Connection;
import java.sql.DriverManager;
import java.sql.SQLException;
import java.sql.Statement;

/**
 * Copies a gathering's write-ahead log into the store on a thread and connection of its own,
 * after each commit, while the gathering writes on. The writing connection still copies every so
 * many pages itself, as the log starts over only after a copy made between two of its
 * transactions; by then this one has copied all but the last commit's pages, so the writer's
 * copy, which the gathering and every call waiting for the database's lock wait for, is short.
 */
final class Checkpointer implements AutoCloseable {
    private final Connection connection;
    private final Thread thread;
    private boolean committed;
    private boolean closing;
    private boolean failed;

    private Checkpointer(Connection connection) {
        this.connection = connection;
        thread = new Thread(this::run, "store-checkpoint");
        thread.setDaemon(true);
    }

    /** Starts copying the log of the store in file after each commit. */
    static Checkpointer start(String file) throws SQLException {
        Connection c = DriverManager.getConnection("jdbc:sqlite:" + file);
        try (Statement s = c.createStatement()) {
            // It reads only the log's pages, which it copies once each.
            s.execute("PRAGMA cache_size=16");
        } catch (SQLException e) {
            c.close();
            throw e;
        }
        Checkpointer checkpointer = new Checkpointer(c);
        checkpointer.thread.start();
        return checkpointer;
    }

    /** The writing connection committed: the log holds pages to copy. */
    synchronized void committed() {
        committed = true;
        notifyAll();
    }

    /** Ends the thread and its connection; what the log still holds the writer copies. */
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
            copy();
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
