package orvane.standin;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;

/**
 * Runs the stand-in data server in the foreground until it is shut down. Once the port is bound
 * it prints one line, "orvane-standin ready port=N delivery=D", which starters wait for.
 */
public final class StandInMain {
    static final int EXIT_USAGE = 2;
    static final int EXIT_FAILED = 1;

    private StandInMain() {}

    public static void main(String[] args) {
        ServerOptions options;
        try {
            options = ServerOptions.parse(args);
        } catch (IllegalArgumentException e) {
            System.err.println("orvane-standin: " + e.getMessage());
            System.err.println("usage: orvane-standin [--port=N] [--test-control] [--fixture=FILE]"
                               + " [--delivery=record|jni] [--port-file=FILE] [--mail=mailweir|scripted]"
                               + " [--data=FOLDER]");
            System.exit(EXIT_USAGE);
            return;
        }
        System.exit(options.dataFolder == null ? run(options) : runLocked(options));
    }

    /** One server per store: a store that another server holds is refused. */
    private static int runLocked(ServerOptions options) {
        try {
            PrivateFiles.folder(options.dataFolder);
            try (ServerLock lock = ServerLock.tryTake(options.dataFolder)) {
                if (lock == null) {
                    System.err.println("orvane-standin: a server already runs for " + options.dataFolder + " (process "
                                       + ServerLock.holder(options.dataFolder) + ")");
                    return EXIT_FAILED;
                }
                options.storeLock = lock;
                return run(options);
            }
        } catch (IOException e) {
            System.err.println("orvane-standin: cannot serve: " + e.getMessage());
            return EXIT_FAILED;
        }
    }

    /** Serves until shut down; the exit status. */
    public static int run(ServerOptions options) {
        try {
            StandInServer server = StandInServer.start(options);
            String written = null;
            try {
                if (options.portFile != null && server.servesPort()) {
                    written = writePortFile(options.portFile, server.port());
                } else if (options.portFile != null) {
                    // The port is someone else's: no file names it as this server's.
                    Files.deleteIfExists(options.portFile);
                }
                if (options.storeLock != null) {
                    options.storeLock.namePort(server.port());
                }
                System.out.println("orvane-standin ready port=" + server.port() + " delivery=" + server.deliveryName());
                System.out.flush();
                server.awaitStop();
            } finally {
                server.requestStop();
                if (written != null) {
                    removePortFile(options.portFile, written);
                }
            }
            return 0;
        } catch (Exception e) {
            System.err.println("orvane-standin: cannot serve: " + e);
            return EXIT_FAILED;
        }
    }

    /**
     * Written whole under a temporary name and renamed, so a reader never sees half a number. The
     * name is this server's own: servers that share a home (the tests of one build folder) write
     * theirs at the same moment, and with one name for all, one would rename away the file another
     * was about to rename, and that one would end.
     */
    private static String writePortFile(Path file, int port) throws IOException {
        String text = port + "\n";
        Path tmp = Files.createTempFile(file.getParent(), file.getFileName() + ".", ".tmp");
        try {
            Files.writeString(tmp, text, StandardCharsets.US_ASCII);
            Files.move(tmp, file, StandardCopyOption.ATOMIC_MOVE, StandardCopyOption.REPLACE_EXISTING);
        } finally {
            Files.deleteIfExists(tmp);
        }
        return text;
    }

    /**
     * Only while the file still names this server: a server that started after this one began
     * to end has written its own there, and taking that away would leave it unreachable.
     */
    private static void removePortFile(Path file, String written) {
        try {
            if (Files.readString(file, StandardCharsets.US_ASCII).equals(written)) {
                Files.delete(file);
            }
        } catch (IOException e) {
            // Gone already, or replaced by a file this server cannot read: not this server's.
        }
    }
}
