package orvane.standin;

import java.io.IOException;
import java.net.StandardProtocolFamily;
import java.net.UnixDomainSocketAddress;
import java.nio.channels.ServerSocketChannel;
import java.nio.channels.SocketChannel;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.attribute.PosixFilePermission;
import java.nio.file.attribute.UserPrincipal;
import java.util.Set;
import jdk.net.ExtendedSocketOptions;
import jdk.net.UnixDomainPrincipal;

/**
 * Where the user's own programs reach the server: a socket in the private runtime folder, named
 * after the server's port. Only the user can enter that folder, so only the user's programs can
 * connect and only the user's server can have made the socket; both ends still check the other's
 * user, so that neither trusts a folder that was opened up later. Another user who floods or takes
 * the loopback port reaches none of this.
 */
public final class OwnerSocket implements AutoCloseable {
    private final ServerSocketChannel channel;
    private final Path file;

    private OwnerSocket(ServerSocketChannel channel, Path file) {
        this.channel = channel;
        this.file = file;
    }

    /** The socket of the server on this port in the given runtime folder. */
    public static Path fileFor(Path folder, int port) { return folder.resolve("server-" + port + ".sock"); }

    /** The socket of this user's server on the port, in the runtime folder the environment names. */
    public static Path fileFor(int port) throws IOException {
        return fileFor(RuntimeFolder.ensurePrivate(RuntimeFolder.path(System.getenv())), port);
    }

    /**
     * Listens on the port's socket. One left by a server that was killed is taken over; one that a
     * running server of this user answers on is not.
     */
    static OwnerSocket listen(int port, int backlog) throws IOException {
        Path file = fileFor(port);
        if (Files.exists(file, LinkOption.NOFOLLOW_LINKS)) {
            if (answers(file)) {
                throw new IOException("another server of this user listens on " + file);
            }
            Files.delete(file);
        }
        ServerSocketChannel channel = ServerSocketChannel.open(StandardProtocolFamily.UNIX);
        try {
            channel.bind(UnixDomainSocketAddress.of(file), backlog);
            Files.setPosixFilePermissions(file, Set.of(PosixFilePermission.OWNER_READ, PosixFilePermission.OWNER_WRITE));
        } catch (IOException e) {
            channel.close();
            throw new IOException("cannot listen on " + file + ": " + e.getMessage(), e);
        }
        return new OwnerSocket(channel, file);
    }

    private static boolean answers(Path file) {
        try (SocketChannel probe = SocketChannel.open(UnixDomainSocketAddress.of(file))) {
            return probe.isConnected();
        } catch (IOException e) {
            return false;
        }
    }

    ServerSocketChannel channel() { return channel; }

    Path file() { return file; }

    /** Whether the process at the other end of a connection on such a socket runs as this user. */
    public static boolean peerIsOwnUser(SocketChannel connection) {
        try {
            UnixDomainPrincipal peer = connection.getOption(ExtendedSocketOptions.SO_PEERCRED);
            return peer.user().equals(ownUser());
        } catch (IOException | UnsupportedOperationException e) {
            return false;
        }
    }

    private static UserPrincipal ownUser() throws IOException {
        return Files.getOwner(Path.of("/proc/self"));
    }

    /**
     * Removes the socket's file, before the channel is closed (by the gate that serves it), so
     * that the file of a server that starts next on the port is never taken away.
     */
    @Override
    public synchronized void close() {
        try {
            Files.deleteIfExists(file);
        } catch (IOException e) {
            // the folder went with the session
        }
    }
}
