package org.apache.tomcat.startup;

import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.net.HttpURLConnection;
import java.net.InetAddress;
import java.net.URL;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import orvane.standin.ServerOptions;
import orvane.standin.StandInMain;

/**
 * The entry the server launcher starts: no option or "-start" runs the data server, "-stop" asks
 * the running one to shut down and returns. Settings come from system properties:
 * orvane.standin.port (else the environment variable ORVANE_STANDIN_PORT, else 15153),
 * orvane.standin.testControl=true, orvane.standin.fixture=FILE and orvane.standin.delivery
 * (jni, the default here, or record). With tomcat.home set, the bound port is written to
 * logs/standin.port there while the server runs, so whoever started it without seeing its
 * output (the launcher sends it nowhere) can find it; "-stop" without a port setting stops the
 * server named there.
 */
public final class Tomcat {
    static final int TIMEOUT_MILLIS = 5000;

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
        System.exit(stop ? stop(portToStop(options)) : StandInMain.run(options));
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
        String home = System.getProperty("tomcat.home");
        if (home != null && !home.isEmpty() && Files.isDirectory(Path.of(home, "logs"))) {
            o.portFile = Path.of(home, "logs", "standin.port");
        }
        return o;
    }

    private static int portToStop(ServerOptions options) {
        boolean portGiven = System.getProperty("orvane.standin.port") != null
                            || System.getenv("ORVANE_STANDIN_PORT") != null;
        if (portGiven || options.portFile == null || !Files.isRegularFile(options.portFile)) {
            return options.port;
        }
        try {
            return ServerOptions.parsePort(Files.readString(options.portFile, StandardCharsets.US_ASCII));
        } catch (IOException | IllegalArgumentException e) {
            System.err.println("orvane-standin: unreadable " + options.portFile + ": " + e.getMessage());
            return options.port;
        }
    }

    /** Sends the interface's own shutdown call; 0 when the server took it. */
    static int stop(int port) {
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
            try (OutputStream out = c.getOutputStream()) {
                out.write(call.getBytes(StandardCharsets.UTF_8));
            }
            String reply;
            try (InputStream in = c.getInputStream()) {
                reply = new String(in.readNBytes(65536), StandardCharsets.UTF_8);
            }
            if (c.getResponseCode() == 200 && reply.contains("<name>success</name>")) {
                return 0;
            }
            System.err.println("orvane-standin: the server refused to stop: " + reply);
        } catch (IOException e) {
            System.err.println("orvane-standin: no server to stop on port " + port + ": " + e.getMessage());
        }
        return 1;
    }
}
