package orvane.standin;

import java.nio.file.Path;

/** How the stand-in is started: its port, test control, an optional fixture and the signal delivery. */
public final class ServerOptions {
    public static final int DEFAULT_PORT = 15153;

    public enum Delivery { RECORD, JNI }
    /** Who gathers the e-mail agent's mail: the scripted task, or the mail agent's native library. */
    public enum Mail { SCRIPTED, MAILWEIR }

    public int port = DEFAULT_PORT;
    public boolean testControl;
    public Path fixture;
    public Delivery delivery = Delivery.RECORD;
    public Mail mail = Mail.SCRIPTED;
    /** Where to write the bound port once the server is up (removed when it stops), or null. */
    public Path portFile;
    /** The folder of the server's database; null keeps everything in memory until the server stops. */
    public Path dataFolder;
    /** The lock of the store in dataFolder, held by this server; it is told the port once bound. */
    public ServerLock storeLock;

    /**
     * "--port=N" (0 picks a free port), "--test-control", "--fixture=FILE", "--delivery=jni|record",
     * "--port-file=FILE", "--mail=mailweir|scripted", "--data=FOLDER".
     */
    public static ServerOptions parse(String[] args) {
        ServerOptions o = new ServerOptions();
        for (String arg : args) {
            int eq = arg.indexOf('=');
            String name = eq < 0 ? arg : arg.substring(0, eq);
            String value = eq < 0 ? null : arg.substring(eq + 1);
            switch (name) {
            case "--port" -> o.port = parsePort(value);
            case "--test-control" -> o.testControl = true;
            case "--fixture" -> o.fixture = Path.of(required(name, value));
            case "--delivery" -> o.delivery = parseDelivery(value);
            case "--port-file" -> o.portFile = Path.of(required(name, value));
            case "--mail" -> o.mail = parseMail(value);
            case "--data" -> o.dataFolder = Path.of(required(name, value));
            default -> throw new IllegalArgumentException("unknown option " + arg);
            }
        }
        return o;
    }

    public static int parsePort(String value) {
        try {
            int port = Integer.parseInt(required("--port", value).trim());
            if (port >= 0 && port <= 65535) {
                return port;
            }
        } catch (NumberFormatException e) {
            // reported below
        }
        throw new IllegalArgumentException("bad port " + value);
    }

    public static Mail parseMail(String value) {
        return switch (required("--mail", value)) {
        case "mailweir" -> Mail.MAILWEIR;
        case "scripted" -> Mail.SCRIPTED;
        default -> throw new IllegalArgumentException("bad mail " + value + " (mailweir or scripted)");
        };
    }

    public static Delivery parseDelivery(String value) {
        return switch (required("--delivery", value)) {
        case "jni" -> Delivery.JNI;
        case "record" -> Delivery.RECORD;
        default -> throw new IllegalArgumentException("bad delivery " + value + " (jni or record)");
        };
    }

    private static String required(String name, String value) {
        if (value == null || value.isEmpty()) {
            throw new IllegalArgumentException(name + " needs a value");
        }
        return value;
    }
}
