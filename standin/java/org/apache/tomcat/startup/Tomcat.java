package org.apache.tomcat.startup;

import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.io.PrintStream;
import java.net.ConnectException;
import java.net.HttpURLConnection;
import java.net.InetAddress;
import java.net.SocketException;
import java.net.URL;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import orvane.standin.ClientSecret;
import orvane.standin.ServerOptions;
import orvane.standin.StandInMain;

/**
 * The entry the server launcher starts: no option or "-start" runs the data server, "-stop" asks
 * the running one to shut down and returns. Settings come from system properties:
 * orvane.standin.port (else the environment variable ORVANE_STANDIN_PORT, else 15153),
 * orvane.standin.testControl=true, orvane.standin.fixture=FILE, orvane.standin.delivery
 * (jni, the default here, or record) and, for tests, orvane.standin.startDelayMillis. With tomcat.home set, the bound port is written to
 * logs/standin.port there while the server runs, so whoever started it without seeing its
 * output (the launcher sends it nowhere) can find it, and its messages go to logs/standin.log
 * there too; "-stop" without a port setting stops the server named there, and waits for one of
 * the same home that is still starting. What the server stores between runs is kept in data/
 * there.
 */
public final class Tomcat {
    static final int TIMEOUT_MILLIS = 5000;
    /** How long a stop waits for a server of the same home that is still starting. */
    static final long STARTING_WAIT_MILLIS = 60_000;
    static final long STARTING_POLL_MILLIS = 100;
    static final String LOG_FILE = "standin.log";
    /** The server home's folder that holds what the server stores between runs. */
    static final String DATA_FOLDER = "data";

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
        try {
            options = options();
        } catch (IllegalArgumentException e) {
            System.err.println("orvane-standin: " + e.getMessage());
            System.exit(2);
            return;
        }
        if (stop) {
            System.exit(stopServer(options));
        }
        logToHome(options);
        delayStart();
        System.exit(StandInMain.run(options));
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
     * The launcher sends the server's output nowhere, so with a server home its messages are also
     * written to logs/standin.log there, where the run command and the user can read why it did
     * not start.
     */
    private static void logToHome(ServerOptions options) {
        if (options.portFile == null) {
            return;
        }
        Path log = options.portFile.resolveSibling(LOG_FILE);
        try {
            OutputStream file = Files.newOutputStream(log);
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
        } catch (IOException e) {
            System.err.println("orvane-standin: cannot write " + log + ": " + e.getMessage());
        }
    }

    /**
     * Stops the server; when none answers yet but one for the same home is still starting (a stop
     * sent right after a start), waits for it, at most STARTING_WAIT_MILLIS.
     */
    static int stopServer(ServerOptions options) {
        long deadline = System.nanoTime() + STARTING_WAIT_MILLIS * 1_000_000L;
        String home = System.getProperty("tomcat.home");
        while (true) {
            int port = portToStop(options);
            StopOutcome outcome = port < 0 ? StopOutcome.NOTHING_LISTENING : stop(port);
            if (outcome == StopOutcome.STOPPED) {
                return 0;
            }
            // A server that is still starting may listen before its secret is written.
            boolean wait = (outcome == StopOutcome.NOTHING_LISTENING || outcome == StopOutcome.NOT_ANSWERED)
                           && System.nanoTime() < deadline && serverStarting(home);
            if (!wait) {
                if (outcome == StopOutcome.NOTHING_LISTENING) {
                    System.err.println("orvane-standin: no server to stop "
                                       + (port < 0 ? "in " + home : "on port " + port));
                }
                if (outcome == StopOutcome.NOT_ANSWERED) {
                    System.err.println("orvane-standin: the server on port " + port
                                       + " did not take the stop: it is not this user's, or its secret is not here");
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

    /** Whether another Java process runs this entry to start a server for the same home. */
    private static boolean serverStarting(String home) {
        if (home == null || home.isEmpty()) {
            return false;
        }
        String homeOption = "-Dtomcat.home=" + home;
        long self = ProcessHandle.current().pid();
        return ProcessHandle.allProcesses().anyMatch(p -> {
            if (p.pid() == self) {
                return false;
            }
            List<String> arguments = p.info().arguments().map(List::of).orElse(List.of());
            return arguments.contains(Tomcat.class.getName()) && arguments.contains(homeOption)
                && arguments.stream().noneMatch(a -> a.equalsIgnoreCase("-stop"));
        });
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
        String home = System.getProperty("tomcat.home");
        if (home != null && !home.isEmpty() && Files.isDirectory(Path.of(home, "logs"))) {
            o.portFile = Path.of(home, "logs", "standin.port");
        }
        // A home's data folder is the default; a run that shares its home with
        // others (the tests of a build folder) names a folder of its own.
        String data = System.getProperty("orvane.standin.data");
        if (data != null && !data.isEmpty()) {
            o.dataFolder = Path.of(data);
        } else if (home != null && !home.isEmpty()) {
            o.dataFolder = Path.of(home, DATA_FOLDER);
        }
        return o;
    }

    /**
     * The port of the server to stop, or -1 when its home has none written: a server of that home
     * writes its port there once it is up, so whatever listens on the default port is not it.
     */
    private static int portToStop(ServerOptions options) {
        boolean portGiven = System.getProperty("orvane.standin.port") != null
                            || System.getenv("ORVANE_STANDIN_PORT") != null;
        // Port 0 asked for any free port; which one the server got is only in its home.
        if ((portGiven && options.port != 0) || options.portFile == null) {
            return options.port;
        }
        if (!Files.isRegularFile(options.portFile)) {
            return -1;
        }
        try {
            return ServerOptions.parsePort(Files.readString(options.portFile, StandardCharsets.US_ASCII));
        } catch (IOException | IllegalArgumentException e) {
            // A damaged file names no server to send a stop to.
            return -1;
        }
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
