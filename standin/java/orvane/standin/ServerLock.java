package orvane.standin;

import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.channels.FileChannel;
import java.nio.channels.FileLock;
import java.nio.channels.OverlappingFileLockException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;
import java.util.EnumSet;

/**
 * One server per store: the running server holds a lock on a file in its data folder for its
 * whole life. The system frees the lock when the process ends however it ends, so a lock file
 * left by a killed server never blocks the next start. The file names the holder's process id,
 * for the messages that say which server runs, and once the server listens its port, under which
 * a stop finds the server of this store whatever other servers of the user do with their files.
 */
public final class ServerLock implements AutoCloseable {
    static final String FILE_NAME = "standin.lock";

    private final FileChannel channel;
    private final FileLock lock;

    private ServerLock(FileChannel channel, FileLock lock) {
        this.channel = channel;
        this.lock = lock;
    }

    /** Takes the lock of the data folder for this server, or answers null when another process holds it. */
    public static ServerLock tryTake(Path dataFolder) throws IOException { return tryTake(dataFolder, true); }

    /**
     * Takes the lock; a server names itself in the file, a look whether one runs (which lets go
     * at once) leaves the file as it is.
     */
    private static ServerLock tryTake(Path dataFolder, boolean named) throws IOException {
        Path file = dataFolder.resolve(FILE_NAME);
        FileChannel channel = FileChannel.open(
            file, EnumSet.of(StandardOpenOption.CREATE, StandardOpenOption.READ, StandardOpenOption.WRITE),
            PrivateFiles.FILE_MODE);
        try {
            PrivateFiles.check(file, false);
            FileLock lock;
            try {
                lock = channel.tryLock();
            } catch (OverlappingFileLockException e) {
                lock = null;
            }
            if (lock == null) {
                channel.close();
                return null;
            }
            ServerLock taken = new ServerLock(channel, lock);
            if (named) {
                taken.name(ProcessHandle.current().pid() + "\n");
            }
            return taken;
        } catch (IOException | RuntimeException e) {
            channel.close();
            throw e;
        }
    }

    private void name(String text) throws IOException {
        channel.truncate(0);
        channel.write(ByteBuffer.wrap(text.getBytes(StandardCharsets.US_ASCII)), 0);
        channel.force(false);
    }

    /** Adds the port the server listens on, once it does. */
    public void namePort(int port) throws IOException {
        name(ProcessHandle.current().pid() + "\n" + port + "\n");
    }

    /** Whether a live process holds the data folder's lock: a server runs, starts or is ending there. */
    public static boolean held(Path dataFolder) throws IOException {
        if (!Files.isRegularFile(dataFolder.resolve(FILE_NAME))) {
            return false;
        }
        try (ServerLock probe = tryTake(dataFolder, false)) {
            return probe == null;
        }
    }

    /**
     * The process id the lock file names, or -1: the server that holds the lock, or held it last.
     * A look whether one runs holds the lock for a moment without naming itself.
     */
    public static long holder(Path dataFolder) { return field(dataFolder, 0); }

    /** The port the lock's holder listens on, or -1 while it has not named one (it is starting). */
    public static int port(Path dataFolder) { return (int) field(dataFolder, 1); }

    private static long field(Path dataFolder, int index) {
        try {
            String[] lines = Files.readString(dataFolder.resolve(FILE_NAME), StandardCharsets.US_ASCII).split("\n");
            return index < lines.length ? Long.parseLong(lines[index].trim()) : -1;
        } catch (IOException | NumberFormatException e) {
            return -1;
        }
    }

    /** Whether the lock file names a process that runs now. */
    public static boolean holderRuns(Path dataFolder) {
        long pid = holder(dataFolder);
        return pid > 0 && ProcessHandle.of(pid).map(ProcessHandle::isAlive).orElse(false);
    }

    @Override
    public void close() throws IOException {
        try {
            lock.release();
        } finally {
            channel.close();
        }
    }
}
