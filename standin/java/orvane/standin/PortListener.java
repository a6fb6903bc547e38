package orvane.standin;

import java.io.IOException;
import java.net.BindException;
import java.net.InetAddress;
import java.net.InetSocketAddress;
import java.net.NetworkInterface;
import java.net.SocketException;
import java.net.UnknownHostException;
import java.nio.channels.ServerSocketChannel;
import java.util.ArrayList;
import java.util.List;
import java.util.Set;

/**
 * The loopback port, for XML-RPC clients other than the system's own. It is taken on every
 * loopback address the machine has, 127.0.0.1 and ::1, so that no other user can listen on the
 * one beside it and be reached under the server's port (a client of "localhost" may try either).
 * Another user can bind or listen on the port first (after a crash of this server, say); the
 * server then serves on its own socket alone, where the user's programs call it, instead of not
 * serving at all.
 */
final class PortListener {
    /** Attempts at a free port that is free on both loopback addresses. */
    static final int FREE_PORT_ATTEMPTS = 16;

    private PortListener() {}

    /**
     * The bound listeners, one a loopback address, or an empty list when the port cannot be taken
     * for a reason another user may have caused. A port this user's own program listens on is a
     * mistake of the user's, and fails the start.
     */
    static List<ServerSocketChannel> bind(int port, int backlog) throws IOException {
        List<InetAddress> addresses = loopbackAddresses();
        if (port != 0) {
            try {
                return bindAll(addresses, port, backlog);
            } catch (BindException e) {
                return heldByAnother(port, e);
            }
        }
        // A free port of one address may be taken on the other: another one is tried.
        BindException last = null;
        for (int attempt = 0; attempt < FREE_PORT_ATTEMPTS; attempt++) {
            try {
                return bindAll(addresses, 0, backlog);
            } catch (BindException e) {
                last = e;
            }
        }
        throw last;
    }

    /** 127.0.0.1, and ::1 where the machine has it. */
    static List<InetAddress> loopbackAddresses() throws UnknownHostException {
        List<InetAddress> addresses = new ArrayList<>();
        addresses.add(InetAddress.getByAddress("localhost", new byte[] {127, 0, 0, 1}));
        byte[] ipv6Loopback = new byte[16];
        ipv6Loopback[15] = 1;
        InetAddress six = InetAddress.getByAddress("localhost", ipv6Loopback);
        try {
            if (NetworkInterface.getByInetAddress(six) != null) {
                addresses.add(six);
            }
        } catch (SocketException e) {
            // No IPv6 on this machine: nobody can listen there either.
        }
        return addresses;
    }

    /** Binds every address at the port (the first one's, for 0); all or none. */
    private static List<ServerSocketChannel> bindAll(List<InetAddress> addresses, int port, int backlog)
        throws IOException {
        List<ServerSocketChannel> bound = new ArrayList<>();
        try {
            for (InetAddress address : addresses) {
                ServerSocketChannel listener = ServerSocketChannel.open();
                bound.add(listener);
                listener.bind(new InetSocketAddress(address, port), backlog);
                port = ((InetSocketAddress) listener.getLocalAddress()).getPort();
            }
            return bound;
        } catch (IOException | RuntimeException e) {
            closeAll(bound);
            throw e;
        }
    }

    /**
     * A port that cannot be bound: held by a listener of this user, the start fails as it always
     * did; otherwise another user listens there, or only binds it (which the kernel's tables do
     * not show), and the server serves its socket alone.
     */
    private static List<ServerSocketChannel> heldByAnother(int port, BindException e) throws BindException {
        Set<Integer> users = ServerProcesses.listeningUsers(port);
        if (users.contains(RuntimeFolder.ownUid())) {
            throw e;
        }
        String holder = users.isEmpty() ? "taken by a program that does not listen on it (" + e.getMessage() + ")"
                                         : "held by another user (uid " + users + ")";
        System.err.println("orvane-standin: port " + port + " is " + holder + "; only this user's programs reach"
                           + " the server, on its socket, and no port or secret is published");
        return List.of();
    }

    static void closeAll(List<ServerSocketChannel> listeners) {
        for (ServerSocketChannel listener : listeners) {
            try {
                listener.close();
            } catch (IOException e) {
                // closing anyway
            }
        }
    }
}
