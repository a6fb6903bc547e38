package orvane.standin;

import java.io.IOException;
import java.io.OutputStream;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.time.Instant;
import java.time.temporal.ChronoUnit;
import java.util.Map;

/**
 * A start for the user the launcher runs for: the store and the logs in that user's own folders,
 * checked private before anything is read or written, one server per store, the previous run's
 * log kept, a store an earlier version left in the server home moved over, and the attachment
 * copies of earlier runs cleaned away.
 */
public final class UserStart {
    static final int EXIT_SERVING_ALREADY = 0;
    static final int EXIT_REFUSED = 1;
    public static final String PORT_FILE = "standin.port";
    /** Where the launcher sends what the Java runtime writes itself. */
    static final String RUNTIME_OUTPUT = "standin.out";
    /** The server home's folder where earlier versions kept the store. */
    static final String OLD_DATA_FOLDER = "data";
    /** How long a start waits for a server of the same store that a stop is ending. */
    static final long ENDING_WAIT_MILLIS = 60_000;
    static final long POLL_MILLIS = 100;

    private final UserFolders folders;
    private final Map<String, String> environment;

    public UserStart(Map<String, String> environment) {
        this.environment = environment;
        this.folders = new UserFolders(environment);
    }

    public UserFolders folders() { return folders; }

    /** The port file of this user's server. */
    public Path portFile() { return folders.state().resolve(PORT_FILE); }

    /**
     * Serves until stopped; the exit status. A store that another server holds is not served
     * twice: unless a stop is ending that server, the start says so and ends with 0.
     * @param stopRunning whether a stop for this user's server is running now
     */
    public int run(ServerOptions options, Path serverHome, java.util.function.BooleanSupplier stopRunning) {
        Path data;
        Path state;
        try {
            state = PrivateFiles.folder(folders.state());
        } catch (IOException | IllegalArgumentException e) {
            System.err.println("orvane-standin: cannot serve: " + e.getMessage());
            return EXIT_REFUSED;
        }
        try {
            data = PrivateFiles.folder(folders.data());
            PrivateFiles.checkIfPresent(data.resolve(Database.FILE_NAME));
        } catch (IOException | IllegalArgumentException e) {
            // Into the log as well, where the main program reads why no server came.
            String line = "orvane-standin: cannot serve: " + e.getMessage();
            System.err.println(line);
            appendQuietly(state, line);
            return EXIT_REFUSED;
        }
        try (ServerLock lock = takeLock(data, state, stopRunning)) {
            if (lock == null) {
                return EXIT_SERVING_ALREADY;
            }
            logTo(state);
            System.err.println("orvane-standin: starting at " + Instant.now().truncatedTo(ChronoUnit.SECONDS)
                               + ", version " + version() + ", process " + ProcessHandle.current().pid()
                               + ", store in " + data);
            // A port file left by a server that was killed names no server now.
            Files.deleteIfExists(portFile());
            prepareStore(serverHome, data);
            options.dataFolder = data;
            options.portFile = portFile();
            return StandInMain.run(options);
        } catch (IOException e) {
            System.err.println("orvane-standin: cannot serve: " + e.getMessage());
            return EXIT_REFUSED;
        }
    }

    /** The lock of the store, or null when another server holds it and goes on serving. */
    private ServerLock takeLock(Path data, Path state, java.util.function.BooleanSupplier stopRunning)
        throws IOException {
        long deadline = System.nanoTime() + ENDING_WAIT_MILLIS * 1_000_000L;
        while (true) {
            ServerLock lock = ServerLock.tryTake(data);
            if (lock != null) {
                return lock;
            }
            // A stop that is still ending the running server (the launcher's stop and start
            // run side by side): this start serves once that server has let go. A lock whose
            // file names no running process is held for a moment by a look whether one runs,
            // or by a server that has only just taken it and not yet named itself.
            boolean waiting = stopRunning.getAsBoolean() || !ServerLock.holderRuns(data);
            // The look for a stop takes a while, and a stop ends once its server let go.
            lock = ServerLock.tryTake(data);
            if (lock != null) {
                return lock;
            }
            if (!waiting || System.nanoTime() >= deadline) {
                String line = "orvane-standin: a server already runs for " + data + " (process "
                              + ServerLock.holder(data) + "); this start serves nothing";
                System.err.println(line);
                appendQuietly(state, line);
                return null;
            }
            try {
                Thread.sleep(POLL_MILLIS);
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
                return null;
            }
        }
    }

    private void prepareStore(Path serverHome, Path data) {
        if (serverHome != null) {
            try {
                String moved = StoreMove.moveOld(serverHome.resolve(OLD_DATA_FOLDER), data);
                if (moved != null) {
                    System.err.println("orvane-standin: " + moved);
                }
            } catch (IOException e) {
                System.err.println("orvane-standin: cannot move the old store to " + data + ": " + e);
            }
        }
        try {
            int removed = AttachmentFolders.removeStale(AttachmentFolders.temporaryFolder(environment), Instant.now());
            if (removed > 0) {
                System.err.println("orvane-standin: removed " + removed + " opened attachment copies of earlier runs");
            }
        } catch (IOException e) {
            System.err.println("orvane-standin: cannot clean the opened attachment copies: " + e);
        }
    }

    /**
     * The server's messages are written to its log, where the main program and the user read why
     * it did not start, and to its error stream as well, unless that is the file beside the log
     * where the launcher keeps what the Java runtime itself writes: that file would grow with
     * every message, past the log's cap.
     */
    private static void logTo(Path state) throws IOException {
        OutputStream file = ServerLog.begin(state);
        if (isRuntimeOutput(state)) {
            System.setErr(new PrintStream(file, true, StandardCharsets.UTF_8));
            return;
        }
        PrintStream console = System.err;
        System.setErr(new PrintStream(new OutputStream() {
            @Override
            public void write(int b) throws IOException {
                console.write(b);
                file.write(b);
            }

            @Override
            public void write(byte[] bytes, int offset, int length) throws IOException {
                console.write(bytes, offset, length);
                file.write(bytes, offset, length);
            }

            @Override
            public void flush() throws IOException {
                console.flush();
                file.flush();
            }
        }, true, StandardCharsets.UTF_8));
    }

    private static boolean isRuntimeOutput(Path state) {
        try {
            return Files.isSameFile(Path.of("/proc/self/fd/2"), state.resolve(RUNTIME_OUTPUT));
        } catch (IOException e) {
            return false;
        }
    }

    private static void appendQuietly(Path state, String line) {
        try {
            ServerLog.append(state, line);
        } catch (IOException e) {
            System.err.println("orvane-standin: cannot write to the log in " + state + ": " + e.getMessage());
        }
    }

    static String version() {
        String version = UserStart.class.getPackage().getImplementationVersion();
        return version == null ? "unknown" : version;
    }
}
