package orvane.standin;

import com.sun.net.httpserver.Headers;
import com.sun.net.httpserver.HttpExchange;
import com.sun.net.httpserver.HttpServer;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.net.InetAddress;
import java.net.InetSocketAddress;
import java.net.URI;
import java.net.URISyntaxException;
import java.nio.charset.StandardCharsets;
import java.util.List;
import java.util.Locale;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.ThreadPoolExecutor;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicBoolean;

/**
 * The HTTP side: XML-RPC posts on "/XMLRPC/RPC" and the crawl trigger on
 * "/outlook/servlet/outlook/troll", on the loopback interface only.
 */
public final class HttpEndpoint {
    public static final String RPC_PATH = "/XMLRPC/RPC";
    public static final String TROLL_PATH = "/outlook/servlet/outlook/troll";
    /** Larger requests are refused; the largest real call is a mail message with its body. */
    public static final int MAX_REQUEST_BYTES = 4 << 20;
    /**
     * A refused body up to this size is still read, so that its sender gets the fault rather than
     * a reset connection; beyond it the connection is closed.
     */
    static final long MAX_DISCARDED_BYTES = 64L << 20;
    /**
     * Request bytes all workers may hold at once: one call of the largest size and many small ones.
     * Each takes several times its size while it is parsed and answered, and the heap is 64 MiB.
     */
    static final int MEMORY_BUDGET_BYTES = MAX_REQUEST_BYTES + (2 << 20);
    /** Seconds a request may take to arrive whole; a slower one is cut off. */
    static final int REQUEST_SECONDS = 5;
    /**
     * How long a call waits for its share of the budget before it is answered with a fault. The
     * wait counts against the request's seconds, which run until its body is read: half of them
     * are left for reading the body, so that a call that found no room gets its fault, not a reset.
     */
    static final long BUDGET_WAIT_MILLIS = REQUEST_SECONDS * 1000L / 2;
    /** The fault of a call that found no room in the memory budget ("system error"). */
    static final int FAULT_BUSY = -32400;
    /**
     * Workers are started as requests come and end when idle. A worker waits while its request
     * arrives, so there are many more than calls run at once: slow senders leave room for others.
     */
    static final int WORKER_THREADS = 256;
    static final int WORKER_IDLE_SECONDS = 30;
    /** Seconds that stopping waits for calls in progress, the shutdown call among them. */
    static final int STOP_GRACE_SECONDS = 2;

    private final HttpServer server;
    private final ExecutorService workers;
    private final Dispatcher dispatcher;
    private final Runnable troll;
    private final MemoryBudget budget = new MemoryBudget(MEMORY_BUDGET_BYTES);
    private final ClientSecret secret;
    private final AtomicBoolean refusalLogged = new AtomicBoolean();
    private final String loopbackAddress = InetAddress.getLoopbackAddress().getHostAddress();

    public HttpEndpoint(int port, Dispatcher dispatcher, Runnable troll, ClientSecret secret) throws IOException {
        this.dispatcher = dispatcher;
        this.troll = troll;
        this.secret = secret;
        // Headers and body leave in separate writes; without TCP_NODELAY every answer on a
        // kept-alive connection waits for the client's delayed acknowledgement.
        System.setProperty("sun.net.httpserver.nodelay", "true");
        System.setProperty("sun.net.httpserver.maxReqTime", Integer.toString(REQUEST_SECONDS));
        server = HttpServer.create(new InetSocketAddress(InetAddress.getLoopbackAddress(), port), 64);
        ThreadPoolExecutor pool = new ThreadPoolExecutor(WORKER_THREADS, WORKER_THREADS, WORKER_IDLE_SECONDS,
                                                         TimeUnit.SECONDS, new LinkedBlockingQueue<>(), r -> {
                                                             Thread t = new Thread(r, "standin-http");
                                                             t.setDaemon(true);
                                                             return t;
                                                         });
        pool.allowCoreThreadTimeOut(true);
        workers = pool;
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
            if (!fromOwnUser(exchange)) {
                return; // closed without an answer, its body unread
            }
            if (!fromLocalClient(exchange)) {
                exchange.getResponseHeaders().set("Connection", "close");
                send(exchange, 403, "text/plain", new byte[0]);
            } else if (path.equals(RPC_PATH) && method.equals("POST") && !isXml(exchange)) {
                send(exchange, 415, "text/plain", new byte[0]);
            } else if (path.equals(RPC_PATH) && method.equals("POST")) {
                call(exchange);
            } else if (path.equals(TROLL_PATH) && method.equals("GET")) {
                troll.run();
                send(exchange, 200, "text/html",
                     "<html><body>Gathering started.</body></html>".getBytes(StandardCharsets.UTF_8));
            } else {
                send(exchange, path.equals(RPC_PATH) ? 405 : 404, "text/plain", new byte[0]);
            }
        }
    }

    /**
     * Any local user can reach a loopback port; only the programs of the user who runs the server
     * can read its secret, and they send it with every request. The first refusal is logged.
     */
    private boolean fromOwnUser(HttpExchange exchange) {
        if (secret.matches(exchange.getRequestHeaders().getFirst(ClientSecret.HEADER))) {
            return true;
        }
        if (refusalLogged.compareAndSet(false, true)) {
            System.err.println("orvane-standin: refused a connection without this server's secret");
        }
        return false;
    }

    /**
     * Web pages in the user's browser can send requests to loopback too. A browser marks its
     * cross-site requests with Origin, and a page reaching this port through a host name of its own
     * (DNS rebinding) names that host in Host; the clients send neither.
     */
    private boolean fromLocalClient(HttpExchange exchange) {
        Headers headers = exchange.getRequestHeaders();
        if (headers.containsKey("Origin") || crossSiteFetch(headers) || foreignReferer(headers)) {
            return false;
        }
        List<String> hosts = headers.get("Host");
        if (hosts == null || hosts.size() != 1) {
            return false;
        }
        String host = hosts.get(0).trim().toLowerCase(Locale.ROOT);
        int colon = host.lastIndexOf(':');
        String name = colon < 0 ? host : host.substring(0, colon);
        String portText = colon < 0 ? "80" : host.substring(colon + 1);
        return isLoopbackName(name) && portText.equals(Integer.toString(port()));
    }

    /**
     * A browser says where a request comes from in Sec-Fetch-Site, also for an image or a link that
     * carries no Origin; the clients send none. Only a request of this server's own pages or one
     * the user typed may pass.
     */
    private static boolean crossSiteFetch(Headers headers) {
        List<String> sites = headers.get("Sec-Fetch-Site");
        if (sites == null) {
            return false;
        }
        for (String site : sites) {
            String value = site.trim().toLowerCase(Locale.ROOT);
            if (!value.equals("same-origin") && !value.equals("none")) {
                return true;
            }
        }
        return false;
    }

    /** A Referer naming a page of another origin (older browsers send no Sec-Fetch-Site). */
    private boolean foreignReferer(Headers headers) {
        List<String> referers = headers.get("Referer");
        if (referers == null) {
            return false;
        }
        for (String referer : referers) {
            if (!ownOrigin(referer.trim())) {
                return true;
            }
        }
        return false;
    }

    private boolean ownOrigin(String url) {
        try {
            URI uri = new URI(url);
            String host = uri.getHost();
            int port = uri.getPort() < 0 ? 80 : uri.getPort();
            return "http".equalsIgnoreCase(uri.getScheme()) && host != null && uri.getRawUserInfo() == null
                && isLoopbackName(host.toLowerCase(Locale.ROOT)) && port == port();
        } catch (URISyntaxException e) {
            return false;
        }
    }

    private boolean isLoopbackName(String name) { return name.equals("localhost") || name.equals(loopbackAddress); }

    /** The clients post text/xml; a browser form or script cannot without asking first. */
    private static boolean isXml(HttpExchange exchange) {
        String type = exchange.getRequestHeaders().getFirst("Content-Type");
        if (type == null) {
            return false;
        }
        int semicolon = type.indexOf(';');
        String mediaType = (semicolon < 0 ? type : type.substring(0, semicolon)).trim();
        return mediaType.equalsIgnoreCase("text/xml");
    }

    /**
     * Answers an XML-RPC post. Its body is read only once its size fits the memory budget, and the
     * share is held until the answer is written, since parsing and answering take copies of it.
     */
    private void call(HttpExchange exchange) throws IOException {
        long length = declaredLength(exchange);
        InputStream in = exchange.getRequestBody();
        if (length > MAX_DISCARDED_BYTES) {
            refuse(exchange, tooLarge());
            return;
        }
        if (length > MAX_REQUEST_BYTES) {
            discard(in, 0);
            refuse(exchange, tooLarge());
            return;
        }
        try (MemoryBudget.Share share = budget.take(length < 0 ? MAX_REQUEST_BYTES : length, BUDGET_WAIT_MILLIS)) {
            if (share == null) {
                discard(in, 0);
                refuse(exchange, XmlRpcCodec.writeFault(FAULT_BUSY, "Server busy: too many large requests at once"));
                return;
            }
            byte[] body = length < 0 ? readUndeclared(in) : in.readNBytes((int) length);
            if (body == null) {
                refuse(exchange, tooLarge());
                return;
            }
            send(exchange, 200, "text/xml", dispatcher.dispatch(body));
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            exchange.getResponseHeaders().set("Connection", "close");
        }
    }

    private static byte[] tooLarge() {
        return XmlRpcCodec.writeFault(Dispatcher.FAULT_NOT_XMLRPC, "Request larger than " + MAX_REQUEST_BYTES + " bytes");
    }

    /** A refused call's fault; the connection ends with it, since its body may not have been read. */
    private static void refuse(HttpExchange exchange, byte[] fault) throws IOException {
        exchange.getResponseHeaders().set("Connection", "close");
        send(exchange, 200, "text/xml", fault);
    }

    /** The declared body length; -1 when none is declared, more than the limit when it is not a number. */
    private static long declaredLength(HttpExchange exchange) {
        String declared = exchange.getRequestHeaders().getFirst("Content-Length");
        if (declared == null) {
            return -1;
        }
        try {
            long length = Long.parseLong(declared.trim());
            return length < 0 ? Long.MAX_VALUE : length;
        } catch (NumberFormatException e) {
            return Long.MAX_VALUE;
        }
    }

    /** A body without a declared length (chunked), or null when it is larger than the limit. */
    private static byte[] readUndeclared(InputStream in) throws IOException {
        byte[] body = in.readNBytes(MAX_REQUEST_BYTES + 1);
        if (body.length > MAX_REQUEST_BYTES) {
            discard(in, body.length);
            return null;
        }
        return body;
    }

    /** Reads what is left of a refused body, up to the discard limit in all. */
    private static void discard(InputStream in, long alreadyRead) throws IOException {
        byte[] buffer = new byte[8192];
        long total = alreadyRead;
        for (int n; total <= MAX_DISCARDED_BYTES && (n = in.read(buffer)) > 0;) {
            total += n;
        }
    }

    private static void send(HttpExchange exchange, int status, String type, byte[] body) throws IOException {
        exchange.getResponseHeaders().set("Content-Type", type);
        exchange.sendResponseHeaders(status, body.length == 0 ? -1 : body.length);
        try (OutputStream out = exchange.getResponseBody()) {
            out.write(body);
        }
    }
}
