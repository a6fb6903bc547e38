package org.apache.tomcat.startup;

import java.io.IOException;
import java.net.StandardProtocolFamily;
import java.net.UnixDomainSocketAddress;
import java.nio.ByteBuffer;
import java.nio.channels.SelectionKey;
import java.nio.channels.Selector;
import java.nio.channels.SocketChannel;
import java.nio.charset.StandardCharsets;
import java.nio.file.Path;
import orvane.standin.OwnerSocket;
import orvane.standin.ServerLock;
import orvane.standin.ServerOptions;
import orvane.standin.ServerProcesses;
import orvane.standin.UserStart;

/**
 * The entry the server launcher starts: no option or "-start" runs the data server, "-stop" asks
 * the running one to shut down and returns. Settings come from system properties:
 * orvane.standin.port (else the environment variable ORVANE_STANDIN_PORT, else 15153),
 * orvane.standin.testControl=true, orvane.standin.fixture=FILE, orvane.standin.delivery
 * (jni, the default here, or record) and, for tests, orvane.standin.startDelayMillis. What the
 * server keeps is the user's own: the store in $XDG_DATA_HOME/orvane, the log and the bound port
 * (standin.log, standin.port) in $XDG_STATE_HOME/orvane, never in the server home. "-stop"
 * stops the server that holds the user's store, and waits for one that is still starting.
 */
public final class Tomcat {
    static final int TIMEOUT_MILLIS = 5000;
    /** How long a stop waits for a server of the same user that is still starting, or ending. */
    static final long STARTING_WAIT_MILLIS = 60_000;
    static final long STARTING_POLL_MILLIS = 100;

    private Tomcat() {}

    public static void main(String[] args) {
        boolean stop = false;
        for (String arg : args) {
            if (arg.equalsIgnoreCase("-stop")) {
                stop = true;
            } else if (arg.equalsIgnoreCase("-start")) {
                stop = false;
            }
        }
        ServerOptions options;
        UserStart user;
        try {
            options = options();
            user = new UserStart(System.getenv());
            user.folders().data();
        } catch (IllegalArgumentException e) {
            System.err.println("orvane-standin: " + e.getMessage());
            System.exit(2);
            return;
        }
        if (stop) {
            System.exit(stopServer(user));
        }
        delayStart();
        String home = System.getProperty("tomcat.home");
        Path data = user.folders().data();
        System.exit(user.run(options, home == null || home.isEmpty() ? null : Path.of(home),
                             () -> ServerProcesses.running(true, data)));
    }

    /** Tests widen the time between a start and the bound port with orvane.standin.startDelayMillis. */
    private static void delayStart() {
        long delay = Long.getLong("orvane.standin.startDelayMillis", 0);
        if (delay <= 0) {
            return;
        }
        try {
            Thread.sleep(delay);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    /**
     * Stops the server that holds this user's store and waits until it has ended; when none runs
     * yet but one is still starting (a stop sent right after a start), waits for it, at most
     * STARTING_WAIT_MILLIS. The server is found by the store's lock, which names its process and,
     * once it listens, its port: never by a port file, which another server of the user sharing
     * the state folder may have replaced or removed. The stop goes to the server's own socket,
     * where only a server of this user can listen.
     */
    static int stopServer(UserStart user) {
        long deadline = System.nanoTime() + STARTING_WAIT_MILLIS * 1_000_000L;
        Path data = user.folders().data();
        StopOutcome outcome = null;
        while (true) {
            Target target = target(data);
            if (target.problem != null) {
                System.err.println("orvane-standin: " + target.problem);
                return 1;
            }
            if (target.port >= 0) {
                outcome = stop(target.port);
                if (outcome == StopOutcome.STOPPED) {
                    return awaitEnd(data, target.pid, deadline) ? 0 : 1;
                }
                if (outcome == StopOutcome.FAILED) {
                    return 1;
                }
            }
            // Still starting (its port not yet named), or ending (its socket already gone).
            boolean wait = System.nanoTime() < deadline
                           && (target.pid > 0 || ServerProcesses.running(false, data));
            if (!wait) {
                if (outcome == StopOutcome.NOTHING_LISTENING) {
                    System.err.println("orvane-standin: the server " + target.pid + " of " + data
                                       + " does not answer on its socket");
                } else {
                    System.err.println("orvane-standin: no server to stop for " + data);
                }
                return 1;
            }
            try {
                // Nothing tells another process when a server has bound its port: look again shortly.
                Thread.sleep(STARTING_POLL_MILLIS);
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
                return 1;
            }
        }
    }

    /** The server to stop: its process while it holds the store, its port once it listens. */
    private record Target(int port, long pid, String problem) {}

    private static Target target(Path data) {
        try {
            if (!ServerLock.held(data)) {
                return new Target(-1, -1, null);
            }
        } catch (IOException e) {
            return new Target(-1, -1, "cannot read the lock of " + data + ": " + e.getMessage());
        }
        return new Target(ServerLock.port(data), ServerLock.holder(data), null);
    }

    /**
     * Waits until the server that was sent the stop has let go of the store, which it does last,
     * as it ends (its process may linger a while until its parent collects it): the lock is free,
     * or a start that waited for this stop holds it now under its own name. False at the deadline.
     */
    private static boolean awaitEnd(Path data, long pid, long deadline) {
        try {
            while (ServerLock.held(data) && ServerLock.holder(data) == pid) {
                if (System.nanoTime() >= deadline) {
                    System.err.println("orvane-standin: the server " + pid + " was sent a stop and still runs");
                    return false;
                }
                Thread.sleep(STARTING_POLL_MILLIS);
            }
            return true;
        } catch (IOException e) {
            System.err.println("orvane-standin: cannot read the lock of " + data + ": " + e.getMessage());
            return false;
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            return false;
        }
    }

    static ServerOptions options() {
        ServerOptions o = new ServerOptions();
        String port = System.getProperty("orvane.standin.port", System.getenv("ORVANE_STANDIN_PORT"));
        if (port != null && !port.isEmpty()) {
            o.port = ServerOptions.parsePort(port);
        }
        o.testControl = Boolean.getBoolean("orvane.standin.testControl");
        String fixture = System.getProperty("orvane.standin.fixture");
        if (fixture != null && !fixture.isEmpty()) {
            o.fixture = Path.of(fixture);
        }
        o.delivery = ServerOptions.parseDelivery(System.getProperty("orvane.standin.delivery", "jni"));
        o.mail = ServerOptions.parseMail(System.getProperty("orvane.standin.mail", "mailweir"));
        return o;
    }

    enum StopOutcome { STOPPED, NOTHING_LISTENING, FAILED }

    /** Sends the interface's own shutdown call to the server's socket. */
    static StopOutcome stop(int port) {
        byte[] call = ("<?xml version=\"1.0\"?><methodCall><methodName>VovavAroziRPCInterface.shutdownVovavArozi"
                       + "</methodName><params><param><value><int>0</int></value></param></params></methodCall>")
                          .getBytes(StandardCharsets.UTF_8);
        Path socket;
        try {
            socket = OwnerSocket.fileFor(port);
        } catch (IOException e) {
            System.err.println("orvane-standin: cannot reach the server: " + e.getMessage());
            return StopOutcome.FAILED;
        }
        try (SocketChannel channel = SocketChannel.open(StandardProtocolFamily.UNIX)) {
            try {
                channel.connect(UnixDomainSocketAddress.of(socket));
            } catch (IOException e) {
                return StopOutcome.NOTHING_LISTENING;
            }
            if (!OwnerSocket.peerIsOwnUser(channel)) {
                System.err.println("orvane-standin: " + socket + " is not this user's server; nothing was sent a stop");
                return StopOutcome.FAILED;
            }
            String head = "POST /XMLRPC/RPC HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\nContent-Type: text/xml\r\n"
                          + "Content-Length: " + call.length + "\r\nConnection: close\r\n\r\n";
            String reply = exchange(channel, head.getBytes(StandardCharsets.US_ASCII), call);
            if (reply.startsWith("HTTP/1.1 200 ") && reply.contains("<name>success</name>")) {
                return StopOutcome.STOPPED;
            }
            System.err.println("orvane-standin: the server refused to stop: " + reply);
        } catch (IOException e) {
            System.err.println("orvane-standin: no answer to the stop on " + socket + ": " + e.getMessage());
        }
        return StopOutcome.FAILED;
    }

    /** Writes a request and reads its answer to the server's close, within TIMEOUT_MILLIS. */
    private static String exchange(SocketChannel channel, byte[] head, byte[] body) throws IOException {
        channel.configureBlocking(false);
        long deadline = System.nanoTime() + TIMEOUT_MILLIS * 1_000_000L;
        try (Selector selector = Selector.open()) {
            SelectionKey key = channel.register(selector, SelectionKey.OP_WRITE);
            ByteBuffer out = ByteBuffer.allocate(head.length + body.length).put(head).put(body).flip();
            ByteBuffer in = ByteBuffer.allocate(65536);
            while (true) {
                long left = (deadline - System.nanoTime()) / 1_000_000L;
                if (left <= 0) {
                    throw new IOException("no answer within " + TIMEOUT_MILLIS + " ms");
                }
                selector.select(left);
                if (out.hasRemaining()) {
                    channel.write(out);
                    if (!out.hasRemaining()) {
                        key.interestOps(SelectionKey.OP_READ);
                    }
                } else if (channel.read(in) < 0 || !in.hasRemaining()) {
                    return new String(in.array(), 0, in.position(), StandardCharsets.UTF_8);
                }
            }
        }
    }
}
