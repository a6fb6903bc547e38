package orvane.standin;

import java.io.IOException;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.nio.file.StandardOpenOption;

/**
 * The server's log in the user's state folder. Each start keeps the previous run's log as
 * standin.log.1 beside the new one, so the messages of a run that went wrong are still there
 * when the user reports it; a log that reaches the size cap is moved to standin.log.1 the same
 * way, so the two together never grow without bound.
 */
public final class ServerLog extends OutputStream {
    public static final String FILE_NAME = "standin.log";
    static final String KEPT_SUFFIX = ".1";
    static final long SIZE_CAP = 1 << 20;

    private final Path file;
    private final long cap;
    private OutputStream out;
    private long size;

    private ServerLog(Path file, long cap) throws IOException {
        this.file = file;
        this.cap = cap;
        keepPrevious();
        open();
    }

    /** Begins a new log in the state folder, keeping the last one. */
    public static ServerLog begin(Path stateFolder) throws IOException { return begin(stateFolder, SIZE_CAP); }

    static ServerLog begin(Path stateFolder, long cap) throws IOException {
        return new ServerLog(stateFolder.resolve(FILE_NAME), cap);
    }

    /** Adds a line to the log of whatever server runs now, without starting a new one. */
    public static void append(Path stateFolder, String line) throws IOException {
        Path file = PrivateFiles.file(stateFolder.resolve(FILE_NAME));
        Files.writeString(file, line + "\n", StandardCharsets.UTF_8, StandardOpenOption.APPEND);
    }

    private void keepPrevious() throws IOException {
        PrivateFiles.checkIfPresent(file);
        if (Files.exists(file)) {
            Files.move(file, kept(), StandardCopyOption.REPLACE_EXISTING, StandardCopyOption.ATOMIC_MOVE);
        }
    }

    private Path kept() { return file.resolveSibling(file.getFileName() + KEPT_SUFFIX); }

    private void open() throws IOException {
        PrivateFiles.file(file);
        out = Files.newOutputStream(file, StandardOpenOption.APPEND);
        size = Files.size(file);
    }

    @Override
    public synchronized void write(int b) throws IOException { write(new byte[] {(byte) b}, 0, 1); }

    @Override
    public synchronized void write(byte[] bytes, int offset, int length) throws IOException {
        if (size > 0 && size + length > cap) {
            out.close();
            keepPrevious();
            open();
        }
        out.write(bytes, offset, length);
        size += length;
    }

    @Override
    public synchronized void flush() throws IOException { out.flush(); }

    @Override
    public synchronized void close() throws IOException { out.close(); }
}
