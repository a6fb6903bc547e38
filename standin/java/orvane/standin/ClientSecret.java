package orvane.standin;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.nio.file.attribute.PosixFilePermission;
import java.nio.file.attribute.PosixFilePermissions;
import java.security.MessageDigest;
import java.security.SecureRandom;
import java.util.HexFormat;
import java.util.Set;

/**
 * What a client shows to be served: any local user can reach a loopback port, but only the
 * server's own user can read the file in the private runtime folder that holds this server's
 * secret. Each server has its own file, named after its port, so that several servers of one
 * user (tests run side by side) never overwrite each other's.
 */
public final class ClientSecret {
    /** The request header that carries the secret. */
    public static final String HEADER = "Orvane-Secret";
    static final int BYTES = 32;
    /** A file larger than this holds no secret of a server. */
    static final int MAX_FILE_BYTES = 256;

    private final byte[] text;
    private Path file;

    private ClientSecret(byte[] text) { this.text = text; }

    /** A new random secret, not yet written anywhere. */
    static ClientSecret generate() {
        byte[] raw = new byte[BYTES];
        new SecureRandom().nextBytes(raw);
        return new ClientSecret(HexFormat.of().formatHex(raw).getBytes(StandardCharsets.US_ASCII));
    }

    /** The file of the server on this port in the given runtime folder. */
    public static Path fileFor(Path folder, int port) { return folder.resolve("server-" + port + ".secret"); }

    /**
     * Written whole under a temporary name, readable by the user alone from its first byte, then
     * renamed over any file an earlier server on this port left behind.
     */
    synchronized void writeFor(int port) throws IOException {
        Path folder = RuntimeFolder.ensurePrivate(RuntimeFolder.path(System.getenv()));
        Path target = fileFor(folder, port);
        Path tmp = Files.createTempFile(folder, target.getFileName() + ".", ".tmp",
                                        PosixFilePermissions.asFileAttribute(Set.of(
                                            PosixFilePermission.OWNER_READ, PosixFilePermission.OWNER_WRITE)));
        try {
            Files.write(tmp, text);
            Files.move(tmp, target, StandardCopyOption.ATOMIC_MOVE, StandardCopyOption.REPLACE_EXISTING);
        } finally {
            Files.deleteIfExists(tmp);
        }
        file = target;
    }

    /**
     * Removes what a server on this port left in the runtime folder (one that was killed): a
     * server that cannot take the port has no secret to give, and a client must not send the old
     * one to whoever holds the port now.
     */
    static void removeFor(int port) throws IOException {
        Files.deleteIfExists(fileFor(RuntimeFolder.ensurePrivate(RuntimeFolder.path(System.getenv())), port));
    }

    /** Removes the file, unless another server has put its own there meanwhile. */
    synchronized void remove() {
        if (file == null) {
            return;
        }
        try {
            if (MessageDigest.isEqual(text, Files.readAllBytes(file))) {
                Files.deleteIfExists(file);
            }
        } catch (IOException e) {
            // already gone
        }
        file = null;
    }

    /** Whether a request's header value is this secret; takes the same time for every wrong one. */
    boolean matches(String given) {
        return given != null && MessageDigest.isEqual(text, given.trim().getBytes(StandardCharsets.US_ASCII));
    }

    /** The secret of the server on this port as its clients read it; null when there is none to read. */
    public static String readFor(int port) {
        try {
            Path path = fileFor(RuntimeFolder.ensurePrivate(RuntimeFolder.path(System.getenv())), port);
            if (!Files.isRegularFile(path, LinkOption.NOFOLLOW_LINKS) || Files.size(path) > MAX_FILE_BYTES) {
                return null;
            }
            return Files.readString(path, StandardCharsets.US_ASCII).trim();
        } catch (IOException e) {
            return null;
        }
    }
}
