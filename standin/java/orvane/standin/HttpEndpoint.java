package orvane.standin;

import com.sun.net.httpserver.HttpExchange;
import com.sun.net.httpserver.HttpServer;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.net.InetAddress;
import java.net.InetSocketAddress;
import java.nio.charset.StandardCharsets;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;

/**
 * The HTTP side: XML-RPC posts on "/XMLRPC/RPC" and the crawl trigger on
 * "/outlook/servlet/outlook/troll", on the loopback interface only.
 */
public final class HttpEndpoint {
    public static final String RPC_PATH = "/XMLRPC/RPC";
    public static final String TROLL_PATH = "/outlook/servlet/outlook/troll";
    /** Larger requests are refused unread; the largest real call is a mail message with its body. */
    public static final int MAX_REQUEST_BYTES = 4 << 20;
    static final int WORKER_THREADS = 16;
    /** Seconds that stopping waits for calls in progress, the shutdown call among them. */
    static final int STOP_GRACE_SECONDS = 2;

    private final HttpServer server;
    private final ExecutorService workers;
    private final Dispatcher dispatcher;
    private final Runnable troll;

    public HttpEndpoint(int port, Dispatcher dispatcher, Runnable troll) throws IOException {
        this.dispatcher = dispatcher;
        this.troll = troll;
        // Headers and body leave in separate writes; without TCP_NODELAY every answer on a
        // kept-alive connection waits for the client's delayed acknowledgement.
        System.setProperty("sun.net.httpserver.nodelay", "true");
        server = HttpServer.create(new InetSocketAddress(InetAddress.getLoopbackAddress(), port), 64);
        workers = Executors.newFixedThreadPool(WORKER_THREADS, r -> {
            Thread t = new Thread(r, "standin-http");
            t.setDaemon(true);
            return t;
        });
        server.setExecutor(workers);
        server.createContext("/", this::handle);
    }

    public int port() { return server.getAddress().getPort(); }

    public void start() { server.start(); }

    public void stop() {
        server.stop(STOP_GRACE_SECONDS);
        workers.shutdown();
    }

    private void handle(HttpExchange exchange) throws IOException {
        try (exchange) {
            String path = exchange.getRequestURI().getPath();
            String method = exchange.getRequestMethod();
            if (path.equals(RPC_PATH) && method.equals("POST")) {
                byte[] body = readBounded(exchange);
                byte[] reply = body == null ? XmlRpcCodec.writeFault(Dispatcher.FAULT_NOT_XMLRPC,
                                                                     "Request larger than " + MAX_REQUEST_BYTES + " bytes")
                                            : dispatcher.dispatch(body);
                if (body == null) {
                    exchange.getResponseHeaders().set("Connection", "close");
                }
                send(exchange, 200, "text/xml", reply);
            } else if (path.equals(TROLL_PATH) && method.equals("GET")) {
                troll.run();
                send(exchange, 200, "text/html",
                     "<html><body>Gathering started.</body></html>".getBytes(StandardCharsets.UTF_8));
            } else {
                send(exchange, path.equals(RPC_PATH) ? 405 : 404, "text/plain", new byte[0]);
            }
        }
    }

    /** The request body, or null when it is larger than the limit. */
    private static byte[] readBounded(HttpExchange exchange) throws IOException {
        String declared = exchange.getRequestHeaders().getFirst("Content-Length");
        if (declared != null) {
            try {
                if (Long.parseLong(declared.trim()) > MAX_REQUEST_BYTES) {
                    return null;
                }
            } catch (NumberFormatException e) {
                return null;
            }
        }
        ByteArrayOutputStream body = new ByteArrayOutputStream();
        byte[] buffer = new byte[16384];
        InputStream in = exchange.getRequestBody();
        for (int n; (n = in.read(buffer)) > 0;) {
            if (body.size() + n > MAX_REQUEST_BYTES) {
                return null;
            }
            body.write(buffer, 0, n);
        }
        return body.toByteArray();
    }

    private static void send(HttpExchange exchange, int status, String type, byte[] body) throws IOException {
        exchange.getResponseHeaders().set("Content-Type", type);
        exchange.sendResponseHeaders(status, body.length == 0 ? -1 : body.length);
        try (OutputStream out = exchange.getResponseBody()) {
            out.write(body);
        }
    }
}
