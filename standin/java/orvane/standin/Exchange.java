package orvane.standin;

import java.io.IOException;
import java.io.InputStream;
import java.net.InetSocketAddress;
import java.net.Socket;
import java.net.SocketTimeoutException;
import java.nio.ByteBuffer;
import java.nio.channels.SelectionKey;
import java.nio.channels.Selector;
import java.nio.channels.SocketChannel;
import java.nio.charset.StandardCharsets;

/**
 * One request on a worker, once its head is in: its body as it arrives, and one answer, always
 * with its length. The body must arrive within the request's time, counted from its head's start.
 */
final class Exchange {
    private final SocketChannel channel;
    private final RequestHead head;
    private final Body body;
    private boolean answered;
    private boolean closeAfter;

    Exchange(SocketChannel channel, RequestHead head, byte[] early, long deadlineNanos) throws IOException {
        this.channel = channel;
        this.head = head;
        long length = declaredLength(head);
        body = new Body(channel, early, length < 0 || length == Long.MAX_VALUE ? 0 : length, deadlineNanos);
        closeAfter = !head.keepsConnection() || length == Long.MAX_VALUE;
    }

    RequestHead head() { return head; }

    /** The body's declared length; -1 when none is declared, Long.MAX_VALUE when it is not a number. */
    long declaredLength() { return declaredLength(head); }

    private static long declaredLength(RequestHead head) {
        String declared = head.first("Content-Length");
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

    /** The body: at most its declared length, none when it declares none. */
    InputStream body() { return body; }

    /** Sends the answer; with close the connection ends after it. */
    void answer(int status, String type, byte[] content, boolean close) throws IOException {
        answer(status, type, Answer.of(content), close);
    }

    void answer(int status, String type, Answer content, boolean close) throws IOException {
        closeAfter |= close;
        StringBuilder text = new StringBuilder(160);
        text.append("HTTP/1.1 ").append(status).append(' ').append(reason(status)).append("\r\n");
        text.append("Content-Type: ").append(type).append("\r\n");
        text.append("Content-Length: ").append(content.size()).append("\r\n");
        if (closeAfter) {
            text.append("Connection: close\r\n");
        }
        text.append("\r\n");
        answered = true;
        content.writeTo(channel, text.toString().getBytes(StandardCharsets.ISO_8859_1));
    }

    /** Whether the connection may carry another request: answered, its body read whole, not closing. */
    boolean reusable() { return answered && !closeAfter && body.whole(); }

    private static String reason(int status) {
        return switch (status) {
        case 200 -> "OK";
        case 403 -> "Forbidden";
        case 404 -> "Not Found";
        case 405 -> "Method Not Allowed";
        case 411 -> "Length Required";
        case 415 -> "Unsupported Media Type";
        default -> "Status";
        };
    }

    /** The bytes that came with the head, then the connection's, up to the declared length. */
    private static final class Body extends InputStream {
        private final SocketChannel channel;
        /** A TCP connection's, whose time-out bounds each read; null on the user's own socket. */
        private final Socket socket;
        private final InputStream in;
        private final byte[] early;
        private int earlyAt;
        private long left;
        private final long deadlineNanos;

        Body(SocketChannel channel, byte[] early, long length, long deadlineNanos) throws IOException {
            this.channel = channel;
            this.socket = channel.getLocalAddress() instanceof InetSocketAddress ? channel.socket() : null;
            this.in = socket == null ? null : socket.getInputStream();
            this.early = early;
            this.left = length;
            this.deadlineNanos = deadlineNanos;
        }

        boolean whole() { return left == 0 && earlyAt == early.length; }

        @Override
        public int read() throws IOException {
            byte[] one = new byte[1];
            return read(one, 0, 1) < 0 ? -1 : one[0] & 0xff;
        }

        @Override
        public int read(byte[] buffer, int offset, int length) throws IOException {
            if (length == 0) {
                return 0;
            }
            if (left <= 0) {
                return -1;
            }
            int wanted = (int) Math.min(length, left);
            int n;
            if (earlyAt < early.length) {
                n = Math.min(wanted, early.length - earlyAt);
                System.arraycopy(early, earlyAt, buffer, offset, n);
                earlyAt += n;
            } else {
                long millis = (deadlineNanos - System.nanoTime()) / 1_000_000L;
                if (millis <= 0) {
                    throw new SocketTimeoutException("the request took too long to arrive");
                }
                if (socket != null) {
                    socket.setSoTimeout((int) Math.min(millis, Integer.MAX_VALUE));
                    n = in.read(buffer, offset, wanted);
                } else {
                    n = readBefore(ByteBuffer.wrap(buffer, offset, wanted));
                }
                if (n < 0) {
                    return -1;
                }
            }
            left -= n;
            return n;
        }

        /**
         * A read on a connection of the user's own socket, which has no socket time-out: what has
         * arrived is taken at once, else it is waited for until the deadline.
         */
        private int readBefore(ByteBuffer into) throws IOException {
            channel.configureBlocking(false);
            try {
                int n = channel.read(into);
                if (n != 0) {
                    return n;
                }
                try (Selector selector = Selector.open()) {
                    channel.register(selector, SelectionKey.OP_READ);
                    while (n == 0) {
                        long millis = (deadlineNanos - System.nanoTime()) / 1_000_000L;
                        if (millis <= 0) {
                            throw new SocketTimeoutException("the request took too long to arrive");
                        }
                        selector.select(millis);
                        n = channel.read(into);
                    }
                    return n;
                }
            } finally {
                channel.configureBlocking(true);
            }
        }
    }
}
