package orvane.standin;

import java.io.IOException;
import java.net.BindException;
import java.net.InetAddress;
import java.net.InetSocketAddress;
import java.nio.channels.ServerSocketChannel;
import java.util.Set;

/**
 * The loopback port, for XML-RPC clients other than the system's own. Another user can bind it
 * first (after a crash of this server, say); the server then serves on its own socket alone, where
 * the user's programs call it, instead of not serving at all.
 */
final class PortListener {
    private PortListener() {}

    /** The bound listener, or null when only other users listen on the port. */
    static ServerSocketChannel bind(int port, int backlog) throws IOException {
        ServerSocketChannel listener = ServerSocketChannel.open();
        try {
            listener.bind(new InetSocketAddress(InetAddress.getLoopbackAddress(), port), backlog);
            return listener;
        } catch (BindException e) {
            listener.close();
            Set<Integer> users = ServerProcesses.listeningUsers(port);
            if (port == 0 || users.isEmpty() || users.contains(RuntimeFolder.ownUid())) {
                throw e;
            }
            System.err.println("orvane-standin: port " + port + " is held by another user (uid " + users
                               + "); only this user's programs reach the server, on its socket");
            return null;
        } catch (IOException | RuntimeException e) {
            listener.close();
            throw e;
        }
    }
}
