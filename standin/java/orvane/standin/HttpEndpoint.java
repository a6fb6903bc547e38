package orvane.standin;

import java.io.IOException;
import java.io.InputStream;
import java.net.InetAddress;
import java.net.InetSocketAddress;
import java.net.URI;
import java.net.URISyntaxException;
import java.nio.channels.ServerSocketChannel;
import java.nio.channels.SocketChannel;
import java.nio.charset.StandardCharsets;
import java.nio.file.Path;
import java.util.List;
import java.util.Locale;
import java.util.concurrent.RejectedExecutionException;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicBoolean;

/**
 * The HTTP side: XML-RPC posts on "/XMLRPC/RPC" and the crawl trigger on
 * "/outlook/servlet/outlook/troll", on the user's own socket in the private runtime folder (where
 * the system's programs call) and on the loopback port (for other XML-RPC clients, which show the
 * secret), on 127.0.0.1 and ::1 alike. The port is served unless it cannot be taken: the user's
 * own programs still reach the server on its socket.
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
     * Larger answers are refused: a legend part, a noun or an echo of the largest request fits.
     * An answer is written into chunks of the budget as it grows, and sent without being joined.
     */
    static final int MAX_ANSWER_BYTES = 8 << 20;
    /**
     * A call holds its request's bytes and the values read from them, up to this many times its
     * size in all (the worst shapes, measured by standin/bench/call_memory_bench.py, take 4.6),
     * until its answer is written.
     */
    static final int REQUEST_COST_FACTOR = 5;
    /**
     * What the calls of all workers may hold at once: half the heap, so that the store, the legends
     * being fetched and a gathering keep the other half, whatever calls come. With the launcher's
     * 64 MiB that is one call of the largest size with an answer of the largest size, or many
     * smaller calls.
     */
    static final int MEMORY_BUDGET_BYTES = (int) Math.min(Integer.MAX_VALUE, Runtime.getRuntime().maxMemory() / 2);
    /** How long, in all, an answer waits for room in the budget before it is given up. */
    static final long ANSWER_WAIT_MILLIS = 1000;
    /** Seconds a request may take to arrive whole, from its head's start; a slower one is cut off. */
    static final int REQUEST_SECONDS = 5;
    /**
     * How long a call waits for its share of the budget before it is answered with a fault. The
     * wait counts against the request's seconds, which run until its body is read: half of them
     * are left for reading the body, so that a call that found no room gets its fault, not a reset.
     */
    static final long BUDGET_WAIT_MILLIS = REQUEST_SECONDS * 1000L / 2;
    /**
     * Workers are started as requests come and none is idle, and end when idle, well within the
     * half minute after a gathering or a run of calls by which the server is back to its idle
     * size; starting one again costs a fraction of a millisecond. A worker is taken only by a
     * request whose head is in and carries the secret, so only the user's own programs wait for
     * them.
     */
    static final int WORKER_THREADS = 64;
    static final int WORKER_IDLE_SECONDS = 5;
    /** Seconds that stopping waits for calls in progress, the shutdown call among them. */
    static final int STOP_GRACE_SECONDS = 2;

    /** Listen backlogs: a flood fills the port's, which the user's own socket does not share. */
    static final int PORT_BACKLOG = 64;
    static final int SOCKET_BACKLOG = 64;
    /** How a client of the port's IPv6 listener names it in Host, and a browser in its origin. */
    static final String IPV6_LOOPBACK_NAME = "[::1]";

    private final int port;
    private final HeadGate portGate;
    private final OwnerSocket ownerSocket;
    private final HeadGate ownerGate;
    private final WorkerPool workers;
    private final Dispatcher dispatcher;
    private final Runnable troll;
    private final MemoryBudget budget = new MemoryBudget(MEMORY_BUDGET_BYTES);
    private final LargeCallRelease largeCalls = new LargeCallRelease(() -> MemoryRelease.giveBack("large calls"));
    private final ClientSecret secret;
    private final AtomicBoolean refusalLogged = new AtomicBoolean();
    private final String loopbackAddress = InetAddress.getLoopbackAddress().getHostAddress();

    public HttpEndpoint(int port, Dispatcher dispatcher, Runnable troll, ClientSecret secret) throws IOException {
        this.dispatcher = dispatcher;
        this.troll = troll;
        this.secret = secret;
        workers = new WorkerPool(WORKER_THREADS, WORKER_IDLE_SECONDS, "standin-http");
        List<ServerSocketChannel> listeners = PortListener.bind(port, PORT_BACKLOG);
        this.port = listeners.isEmpty() ? port : ((InetSocketAddress) listeners.get(0).getLocalAddress()).getPort();
        try {
            ownerSocket = OwnerSocket.listen(this.port, SOCKET_BACKLOG);
        } catch (IOException e) {
            PortListener.closeAll(listeners);
            throw e;
        }
        try {
            portGate = listeners.isEmpty() ? null : new HeadGate(listeners, c -> true, this::showsSecret, this::take);
            ownerGate = new HeadGate(List.of(ownerSocket.channel()), OwnerSocket::peerIsOwnUser, h -> true, this::take);
        } catch (IOException e) {
            ownerSocket.close();
            ownerSocket.channel().close();
            PortListener.closeAll(listeners);
            throw e;
        }
    }

    public int port() { return port; }

    /** Whether the loopback port is served too (another user may hold it, or only bind it). */
    public boolean servesPort() { return portGate != null; }

    public Path socketFile() { return ownerSocket.file(); }

    public void start() {
        if (portGate != null) {
            portGate.start();
        }
        ownerGate.start();
    }

    /** Takes the user's socket away; the server is being stopped, or ends on a signal. */
    public void removeSocket() { ownerSocket.close(); }

    /** Closes the port at once; calls in progress, the shutdown call among them, get a while to end. */
    public void stop() {
        ownerSocket.close();
        ownerGate.stop();
        if (portGate != null) {
            portGate.stop();
        }
        workers.shutdown();
        try {
            workers.awaitTermination(STOP_GRACE_SECONDS, TimeUnit.SECONDS);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
        largeCalls.stop();
    }

    /** A connection whose head passed its gate, to a worker; a kept connection goes back to that gate. */
    private void take(HeadGate gate, SocketChannel channel, RequestHead head, byte[] early, long startedNanos) {
        try {
            workers.execute(() -> serve(gate, channel, head, early, startedNanos + REQUEST_SECONDS * 1_000_000_000L));
        } catch (RejectedExecutionException e) {
            close(channel);
        }
    }

    private void serve(HeadGate gate, SocketChannel channel, RequestHead head, byte[] early, long deadlineNanos) {
        boolean keep = false;
        try {
            Exchange exchange = new Exchange(channel, head, early, deadlineNanos);
            handle(exchange);
            keep = exchange.reusable();
        } catch (IOException e) {
            // the client went away, or was too slow: its connection ends
        } catch (RuntimeException e) {
            e.printStackTrace();
        } finally {
            // Whatever ended the exchange, its client is not left waiting on a connection that
            // nobody serves any more.
            if (keep) {
                gate.giveBack(channel);
            } else {
                close(channel);
            }
        }
    }

    private static void close(SocketChannel channel) {
        try {
            channel.close();
        } catch (IOException e) {
            // gone either way
        }
    }

    private void handle(Exchange exchange) throws IOException {
        RequestHead head = exchange.head();
        String path = head.path;
        String method = head.method;
        if (!fromLocalClient(head)) {
            send(exchange, 403, "text/plain", new byte[0], true);
        } else if (head.has("Transfer-Encoding")) {
            // The clients always declare their length.
            send(exchange, 411, "text/plain", new byte[0], true);
        } else if (path.equals(RPC_PATH) && method.equals("POST") && !isXml(head)) {
            send(exchange, 415, "text/plain", new byte[0], false);
        } else if (path.equals(RPC_PATH) && method.equals("POST")) {
            call(exchange);
        } else if (path.equals(TROLL_PATH) && method.equals("GET")) {
            troll.run();
            send(exchange, 200, "text/html",
                 "<html><body>Gathering started.</body></html>".getBytes(StandardCharsets.UTF_8), false);
        } else {
            send(exchange, path.equals(RPC_PATH) ? 405 : 404, "text/plain", new byte[0], false);
        }
    }

    /**
     * Any local user can reach a loopback port; only the programs of the user who runs the server
     * can read its secret, and other XML-RPC clients send it with every request there. The first
     * refusal is logged.
     */
    private boolean showsSecret(RequestHead head) {
        if (secret.matches(head.first(ClientSecret.HEADER))) {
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
    private boolean fromLocalClient(RequestHead head) {
        if (head.has("Origin") || crossSiteFetch(head) || foreignReferer(head)) {
            return false;
        }
        List<String> hosts = head.all("Host");
        if (hosts.size() != 1) {
            return false;
        }
        String host = hosts.get(0).trim().toLowerCase(Locale.ROOT);
        int colon = host.lastIndexOf(':');
        String name = colon < 0 ? host : host.substring(0, colon);
        String portText = colon < 0 ? "80" : host.substring(colon + 1);
        return isLoopbackName(name) && portText.equals(Integer.toString(port));
    }

    /**
     * A browser says where a request comes from in Sec-Fetch-Site, also for an image or a link that
     * carries no Origin; the clients send none. Only a request of this server's own pages or one
     * the user typed may pass.
     */
    private static boolean crossSiteFetch(RequestHead head) {
        for (String site : head.all("Sec-Fetch-Site")) {
            String value = site.trim().toLowerCase(Locale.ROOT);
            if (!value.equals("same-origin") && !value.equals("none")) {
                return true;
            }
        }
        return false;
    }

    /** A Referer naming a page of another origin (older browsers send no Sec-Fetch-Site). */
    private boolean foreignReferer(RequestHead head) {
        for (String referer : head.all("Referer")) {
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
                && isLoopbackName(host.toLowerCase(Locale.ROOT)) && port == this.port;
        } catch (URISyntaxException e) {
            return false;
        }
    }

    private boolean isLoopbackName(String name) {
        return name.equals("localhost") || name.equals(loopbackAddress) || name.equals(IPV6_LOOPBACK_NAME);
    }

    /** The clients post text/xml; a browser form or script cannot without asking first. */
    private static boolean isXml(RequestHead head) {
        String type = head.first("Content-Type");
        if (type == null) {
            return false;
        }
        int semicolon = type.indexOf(';');
        String mediaType = (semicolon < 0 ? type : type.substring(0, semicolon)).trim();
        return mediaType.equalsIgnoreCase("text/xml");
    }

    /**
     * Answers an XML-RPC post. Its body is read only once its size fits the memory budget, and the
     * share is held until the answer is written, since parsing and answering take copies of it; the
     * answer takes its own room as it is written.
     */
    private void call(Exchange exchange) throws IOException {
        long length = exchange.declaredLength();
        InputStream in = exchange.body();
        if (length > MAX_DISCARDED_BYTES) {
            refuse(exchange, tooLarge());
            return;
        }
        if (length > MAX_REQUEST_BYTES) {
            discard(in, 0);
            refuse(exchange, tooLarge());
            return;
        }
        long bytes = length < 0 ? MAX_REQUEST_BYTES : length;
        boolean large = largeCalls.began(bytes);
        long answered = 0;
        try (MemoryBudget.Share share = budget.take(REQUEST_COST_FACTOR * bytes, BUDGET_WAIT_MILLIS)) {
            if (share == null) {
                discard(in, 0);
                refuse(exchange, XmlRpcCodec.writeFault(Dispatcher.FAULT_BUSY, "Server busy: too many large requests at once"));
                return;
            }
            byte[] body = length < 0 ? readUndeclared(in) : in.readNBytes((int) length);
            if (body == null) {
                refuse(exchange, tooLarge());
                return;
            }
            try (AnswerRoom room = new AnswerRoom(budget, MAX_ANSWER_BYTES, ANSWER_WAIT_MILLIS)) {
                Answer answer = dispatcher.dispatch(body, room);
                answered = room.taken();
                exchange.answer(200, "text/xml", answer, false);
            }
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt(); // closed without an answer
        } finally {
            largeCalls.ended(large, answered);
        }
    }

    private static byte[] tooLarge() {
        return XmlRpcCodec.writeFault(Dispatcher.FAULT_NOT_XMLRPC, "Request larger than " + MAX_REQUEST_BYTES + " bytes");
    }

    /** A refused call's fault; the connection ends with it, since its body may not have been read. */
    private static void refuse(Exchange exchange, byte[] fault) throws IOException {
        send(exchange, 200, "text/xml", fault, true);
    }

    /** A body without a declared length (none), or null when it is larger than the limit. */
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

    private static void send(Exchange exchange, int status, String type, byte[] body, boolean close)
        throws IOException {
        exchange.answer(status, type, body, close);
    }
}
