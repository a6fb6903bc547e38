package org.apache.tomcat.startup;

import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.net.ConnectException;
import java.net.HttpURLConnection;
import java.net.InetAddress;
import java.net.SocketException;
import java.net.URL;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import orvane.standin.ClientSecret;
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
 * without a port setting stops the server named there, and waits for one of the same user that
 * is still starting.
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
            System.exit(stopServer(options, user));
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
     * Stops this user's server and waits until it has ended; when none runs yet but one is still
     * starting (a stop sent right after a start), waits for it, at most STARTING_WAIT_MILLIS. A
     * port file is acted on only while the server that holds the store's lock listens on the
     * port it names: a damaged file, or one left by a server that was killed (its port maybe
     * taken by another program since), is reported, never sent a stop.
     */
    static int stopServer(ServerOptions options, UserStart user) {
        long deadline = System.nanoTime() + STARTING_WAIT_MILLIS * 1_000_000L;
        Path data = user.folders().data();
        while (true) {
            Target target = target(options, user, data);
            StopOutcome outcome = null;
            if (target.port >= 0) {
                outcome = stop(target.port);
                if (outcome == StopOutcome.STOPPED) {
                    return awaitEnd(data, target.pid, deadline) ? 0 : 1;
                }
                if (outcome == StopOutcome.FAILED) {
                    return 1;
                }
            } else if (target.problem != null) {
                System.err.println("orvane-standin: " + target.problem);
                return 1;
            }
            // A server that is still starting may listen before its secret is written.
            boolean wait = System.nanoTime() < deadline
                           && (target.pid > 0 || ServerProcesses.running(false, data));
            if (!wait) {
                if (outcome == StopOutcome.NOT_ANSWERED) {
                    System.err.println("orvane-standin: the server on port " + target.port
                                       + " did not take the stop: it is not this user's, or its secret is not here");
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

    /** The server to stop: its port when it can be sent a stop, its process while it holds the store. */
    private record Target(int port, long pid, String problem) {}

    private static Target target(ServerOptions options, UserStart user, Path data) {
        long pid;
        try {
            pid = ServerLock.held(data) ? ServerLock.holder(data) : -1;
        } catch (IOException e) {
            return new Target(-1, -1, "cannot read the lock of " + data + ": " + e.getMessage());
        }
        if (pid <= 0) {
            return new Target(-1, -1, null);
        }
        // The server writes its port file once it listens: until then it is still starting.
        Path file = user.portFile();
        if (!Files.isRegularFile(file)) {
            return new Target(-1, pid, null);
        }
        boolean portGiven = System.getProperty("orvane.standin.port") != null
                            || System.getenv("ORVANE_STANDIN_PORT") != null;
        int port;
        if (portGiven && options.port != 0) {
            port = options.port;
        } else {
            // Port 0 asked for any free port; which one the server got is only in its port file.
            try {
                port = ServerOptions.parsePort(Files.readString(file, StandardCharsets.US_ASCII));
            } catch (IOException | IllegalArgumentException e) {
                return new Target(-1, pid, "the port file " + file + " names no port (" + e.getMessage()
                                           + "); nothing was sent a stop");
            }
        }
        // A start removes a port file left by a server that was killed: a port the holder does
        // not listen on is someone else's.
        if (!ServerProcesses.listensOn(pid, port)) {
            return new Target(-1, pid, "port " + port + " is not the running server's (process " + pid
                                           + " does not listen there); nothing was sent a stop");
        }
        return new Target(port, pid, null);
    }

    /**
     * Waits until the server that was sent the stop has let go of the store, which it does last,
     * as it ends (its process may linger a while until its parent collects it); false at the
     * deadline.
     */
    private static boolean awaitEnd(Path data, long pid, long deadline) {
        try {
            while (ServerLock.held(data)) {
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

    enum StopOutcome { STOPPED, NOTHING_LISTENING, NOT_ANSWERED, FAILED }

    /** Sends the interface's own shutdown call. */
    static StopOutcome stop(int port) {
        String call = "<?xml version=\"1.0\"?><methodCall><methodName>VovavAroziRPCInterface.shutdownVovavArozi"
                      + "</methodName><params><param><value><int>0</int></value></param></params></methodCall>";
        try {
            URL url = new URL("http", InetAddress.getLoopbackAddress().getHostAddress(), port, "/XMLRPC/RPC");
            HttpURLConnection c = (HttpURLConnection) url.openConnection();
            c.setConnectTimeout(TIMEOUT_MILLIS);
            c.setReadTimeout(TIMEOUT_MILLIS);
            c.setDoOutput(true);
            c.setRequestMethod("POST");
            c.setRequestProperty("Content-Type", "text/xml");
            // Without the secret a server closes the connection unanswered; with nothing listening
            // the connection is refused, which tells the two apart.
            String secret = ClientSecret.readFor(port);
            if (secret != null) {
                c.setRequestProperty(ClientSecret.HEADER, secret);
            }
            try (OutputStream out = c.getOutputStream()) {
                out.write(call.getBytes(StandardCharsets.UTF_8));
            }
            String reply;
            try (InputStream in = c.getInputStream()) {
                reply = new String(in.readNBytes(65536), StandardCharsets.UTF_8);
            }
            if (c.getResponseCode() == 200 && reply.contains("<name>success</name>")) {
                return StopOutcome.STOPPED;
            }
            System.err.println("orvane-standin: the server refused to stop: " + reply);
        } catch (ConnectException e) {
            return StopOutcome.NOTHING_LISTENING;
        } catch (SocketException e) {
            // Closed unanswered: the secret was not the one of the server listening there.
            return StopOutcome.NOT_ANSWERED;
        } catch (IOException e) {
            System.err.println("orvane-standin: no server to stop on port " + port + ": " + e.getMessage());
        }
        return StopOutcome.FAILED;
    }
}
