package orvane.standin;

import java.io.IOException;
import java.net.InetSocketAddress;
import java.net.StandardSocketOptions;
import java.nio.ByteBuffer;
import java.nio.channels.SelectionKey;
import java.nio.channels.Selector;
import java.nio.channels.ServerSocketChannel;
import java.nio.channels.SocketChannel;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Iterator;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Queue;
import java.util.concurrent.ConcurrentLinkedQueue;
import java.util.function.Predicate;

/**
 * Where connections wait for their request heads, all on one thread: no worker is taken before a
 * whole head is in and has passed the admission check, so clients that send slowly, or nothing,
 * or the wrong secret, hold no worker. A head must be complete within {@link #HEAD_MILLIS} of the
 * connection (or of the first byte on a kept connection); when too many connections wait, the
 * one that has waited longest is closed to make room. The port's listeners have a gate of their
 * own, so connections flooding the loopback port never take the place of the user's own on their
 * socket. An idle gate sleeps until a connection comes or the nearest deadline is due, never on a
 * clock of its own.
 */
final class HeadGate {
    static final long HEAD_MILLIS = 2000;
    /** How long a kept connection may stay idle between requests. */
    static final long IDLE_MILLIS = 30_000;
    /** The clients' heads are a few hundred bytes; a browser's a few thousand. */
    static final int MAX_HEAD_BYTES = 8192;
    static final int MAX_WAITING = 512;

    /** Takes a connection whose head is in; the channel is in blocking mode by then. */
    interface Handoff {
        void take(HeadGate gate, SocketChannel channel, RequestHead head, byte[] early, long startedNanos);
    }

    /** A connection whose head is not all there yet. */
    private static final class Waiting {
        final SocketChannel channel;
        final SelectionKey key;
        byte[] head = new byte[0];
        int length;
        long deadlineNanos;
        long startedNanos;
        boolean idle;

        Waiting(SocketChannel channel, SelectionKey key, boolean idle) {
            this.channel = channel;
            this.key = key;
            this.idle = idle;
            startedNanos = System.nanoTime();
            deadlineNanos = startedNanos + (idle ? IDLE_MILLIS : HEAD_MILLIS) * 1_000_000L;
        }
    }

    private record Admitted(Waiting waiting, RequestHead head, byte[] early) {}

    private final List<ServerSocketChannel> listeners;
    private final Selector selector;
    private final Predicate<SocketChannel> accepts;
    private final Predicate<RequestHead> admits;
    private final Handoff handoff;
    private final Thread thread;
    /** Oldest first. */
    private final Map<SocketChannel, Waiting> waiting = new LinkedHashMap<>();
    private final Queue<SocketChannel> returned = new ConcurrentLinkedQueue<>();
    private final ByteBuffer readBuffer = ByteBuffer.allocateDirect(MAX_HEAD_BYTES);
    private volatile boolean stopping;
    /** The nearest deadline of a waiting connection; none is due before it. */
    private long nextDeadline;

    /**
     * Serves bound listeners, which it closes when it stops: a connection that {@code accepts}
     * refuses is closed at once, a head that {@code admits} refuses closes its connection.
     */
    HeadGate(List<ServerSocketChannel> listeners, Predicate<SocketChannel> accepts, Predicate<RequestHead> admits,
             Handoff handoff) throws IOException {
        this.listeners = List.copyOf(listeners);
        this.accepts = accepts;
        this.admits = admits;
        this.handoff = handoff;
        Selector opened = null;
        try {
            opened = Selector.open();
            for (ServerSocketChannel listener : this.listeners) {
                listener.configureBlocking(false);
                listener.register(opened, SelectionKey.OP_ACCEPT);
            }
        } catch (IOException e) {
            this.listeners.forEach(HeadGate::close);
            if (opened != null) {
                close(opened);
            }
            throw e;
        }
        selector = opened;
        thread = new Thread(this::run, "standin-heads");
        thread.setDaemon(true);
    }

    void start() { thread.start(); }

    /** Closes the port and every waiting connection; connections given back later are closed. */
    void stop() {
        stopping = true;
        selector.wakeup();
        try {
            thread.join();
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    /** A connection whose exchange is over and that may carry another request. */
    void giveBack(SocketChannel channel) {
        returned.add(channel);
        selector.wakeup();
        if (stopping) {
            closeReturned();
        }
    }

    private void run() {
        try {
            while (!stopping) {
                List<Admitted> first = new ArrayList<>();
                selector.select(key -> ready(key, first), millisToNextDeadline());
                // Keys of admitted connections are cancelled; the next selection lets go of their
                // channels, which may then block. What it finds ready is taken up in turn.
                for (List<Admitted> admitted = first; !admitted.isEmpty();) {
                    List<Admitted> next = new ArrayList<>();
                    selector.selectNow(key -> ready(key, next));
                    admitted.forEach(this::handOver);
                    admitted = next;
                }
                takeReturned();
                sweep();
            }
        } catch (IOException e) {
            System.err.println("orvane-standin: the connection gate failed: " + e);
        } finally {
            for (Waiting w : waiting.values()) {
                close(w.channel);
            }
            waiting.clear();
            listeners.forEach(HeadGate::close);
            close(selector);
            closeReturned();
        }
    }

    private void ready(SelectionKey key, List<Admitted> admitted) {
        if (key.channel() instanceof ServerSocketChannel listener) {
            accept(listener);
            return;
        }
        Waiting w = (Waiting) key.attachment();
        try {
            readHead(w, admitted);
        } catch (IOException e) {
            drop(w);
        }
    }

    private void accept(ServerSocketChannel listener) {
        try {
            for (SocketChannel channel; (channel = listener.accept()) != null;) {
                if (accepts.test(channel)) {
                    enlist(channel, false);
                } else {
                    close(channel);
                }
            }
        } catch (IOException e) {
            // out of descriptors or a connection gone before it was taken: the next one is tried
        }
    }

    private void enlist(SocketChannel channel, boolean idle) {
        try {
            channel.configureBlocking(false);
            if (channel.getLocalAddress() instanceof InetSocketAddress) {
                // Heads and bodies leave in separate writes; without this every answer on a kept
                // connection waits for the client's delayed acknowledgement.
                channel.setOption(StandardSocketOptions.TCP_NODELAY, true);
            }
            SelectionKey key = channel.register(selector, SelectionKey.OP_READ);
            Waiting w = new Waiting(channel, key, idle);
            key.attach(w);
            waiting.put(channel, w);
            nearer(w.deadlineNanos);
        } catch (IOException e) {
            close(channel);
            return;
        }
        if (waiting.size() > MAX_WAITING) {
            drop(waiting.values().iterator().next());
        }
    }

    private void readHead(Waiting w, List<Admitted> admitted) throws IOException {
        readBuffer.clear().limit(MAX_HEAD_BYTES - w.length);
        int n = w.channel.read(readBuffer);
        if (n < 0) {
            drop(w);
            return;
        }
        if (n == 0) {
            return;
        }
        if (w.idle) {
            w.idle = false;
            w.startedNanos = System.nanoTime();
            w.deadlineNanos = w.startedNanos + HEAD_MILLIS * 1_000_000L;
            nearer(w.deadlineNanos);
        }
        if (w.head.length < w.length + n) {
            w.head = Arrays.copyOf(w.head, Math.min(MAX_HEAD_BYTES, Math.max(1024, 2 * (w.length + n))));
        }
        readBuffer.flip().get(w.head, w.length, n);
        w.length += n;
        int end = RequestHead.end(w.head, w.length);
        if (end < 0) {
            if (w.length >= MAX_HEAD_BYTES) {
                drop(w);
            }
            return;
        }
        RequestHead head;
        try {
            head = RequestHead.parse(w.head, end);
        } catch (RequestHead.Malformed e) {
            drop(w);
            return;
        }
        if (!admits.test(head)) {
            drop(w);
            return;
        }
        waiting.remove(w.channel);
        w.key.cancel();
        admitted.add(new Admitted(w, head, Arrays.copyOfRange(w.head, end, w.length)));
    }

    private void handOver(Admitted a) {
        try {
            a.waiting().channel.configureBlocking(true);
        } catch (IOException e) {
            close(a.waiting().channel);
            return;
        }
        handoff.take(this, a.waiting().channel, a.head(), a.early(), a.waiting().startedNanos);
    }

    private void takeReturned() {
        for (SocketChannel channel; (channel = returned.poll()) != null;) {
            enlist(channel, true);
        }
    }

    private void closeReturned() {
        for (SocketChannel channel; (channel = returned.poll()) != null;) {
            close(channel);
        }
    }

    /**
     * How long the selection may sleep: until the nearest deadline, or until something happens
     * when nothing waits (0 to a selector).
     */
    private long millisToNextDeadline() {
        if (waiting.isEmpty()) {
            return 0;
        }
        long left = nextDeadline - System.nanoTime();
        // Rounded up: a selection that wakes a moment early only goes back to sleep.
        return Math.max(1, (left + 999_999) / 1_000_000L);
    }

    private void nearer(long deadlineNanos) {
        if (waiting.size() == 1 || deadlineNanos - nextDeadline < 0) {
            nextDeadline = deadlineNanos;
        }
    }

    /** Closes the connections whose deadline has passed, once the nearest one is due. */
    private void sweep() {
        long now = System.nanoTime();
        if (waiting.isEmpty() || now - nextDeadline < 0) {
            return;
        }
        boolean any = false;
        for (Iterator<Waiting> it = waiting.values().iterator(); it.hasNext();) {
            Waiting w = it.next();
            if (now - w.deadlineNanos >= 0) {
                it.remove();
                w.key.cancel();
                close(w.channel);
            } else if (!any || w.deadlineNanos - nextDeadline < 0) {
                nextDeadline = w.deadlineNanos;
                any = true;
            }
        }
    }

    private void drop(Waiting w) {
        waiting.remove(w.channel);
        w.key.cancel();
        close(w.channel);
    }

    private static void close(java.io.Closeable channel) {
        try {
            channel.close();
        } catch (IOException e) {
            // gone either way
        }
    }
}
