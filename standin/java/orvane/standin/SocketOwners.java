package orvane.standin;

import java.io.IOException;
import java.net.InetAddress;
import java.net.InetSocketAddress;
import java.net.UnknownHostException;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.OptionalInt;

/**
 * Who owns the other end of a loopback connection, from the kernel's socket tables
 * (/proc/net/tcp and tcp6). The client's own socket is listed with its address as the local one
 * and ours as the remote one, and with the uid of the process that made it.
 */
final class SocketOwners {
    static final Path[] TABLES = {Path.of("/proc/net/tcp"), Path.of("/proc/net/tcp6")};
    /** The tables are the kernel's; a larger one is not read whole. */
    static final int MAX_TABLE_BYTES = 16 << 20;

    private SocketOwners() {}

    /** The uid of the process whose socket is the peer of ours, when the tables list it. */
    static OptionalInt ownerOf(InetSocketAddress peer, InetSocketAddress ours) {
        for (Path table : TABLES) {
            try {
                OptionalInt uid = ownerIn(read(table), peer, ours);
                if (uid.isPresent()) {
                    return uid;
                }
            } catch (IOException e) {
                // No such table (IPv6 off): the other one may still list the socket.
            }
        }
        return OptionalInt.empty();
    }

    private static byte[] read(Path table) throws IOException {
        try (var in = Files.newInputStream(table)) {
            return in.readNBytes(MAX_TABLE_BYTES);
        }
    }

    /**
     * The uid of the row whose local end is the peer and whose remote end is ours. Each row is
     * "sl: LOCAL REMOTE st tx:rx tr:when retrnsmt uid ...", addresses in hex as the kernel
     * prints them (each 32-bit word of the address in the machine's byte order, the port in
     * hex). Rows that do not read as such are skipped.
     */
    static OptionalInt ownerIn(byte[] table, InetSocketAddress peer, InetSocketAddress ours) {
        String text = new String(table, StandardCharsets.ISO_8859_1);
        for (String row : text.split("\n")) {
            String[] fields = row.trim().split("\\s+");
            if (fields.length < 8 || !fields[0].endsWith(":")) {
                continue;
            }
            InetSocketAddress local = address(fields[1]);
            InetSocketAddress remote = address(fields[2]);
            if (local == null || remote == null || !local.equals(peer) || !remote.equals(ours)) {
                continue;
            }
            try {
                long uid = Long.parseLong(fields[7]);
                if (uid >= 0 && uid <= 0xffffffffL) {
                    return OptionalInt.of((int) uid);
                }
            } catch (NumberFormatException e) {
                // not a row
            }
        }
        return OptionalInt.empty();
    }

    /** "0100007F:1F90" or a 32-digit IPv6 address with its port; an IPv4-mapped one reads as IPv4. */
    static InetSocketAddress address(String field) {
        int colon = field.indexOf(':');
        if (colon != 8 && colon != 32 || field.length() != colon + 5 || !isHex(field, 0, colon)
            || !isHex(field, colon + 1, field.length())) {
            return null;
        }
        ByteBuffer bytes = ByteBuffer.allocate(colon / 2).order(ByteOrder.nativeOrder());
        for (int word = 0; word < colon / 8; ++word) {
            // Each 32-bit word is printed as the machine holds it.
            bytes.putInt((int) Long.parseLong(field.substring(word * 8, word * 8 + 8), 16));
        }
        try {
            return new InetSocketAddress(InetAddress.getByAddress(bytes.array()),
                                         Integer.parseInt(field.substring(colon + 1), 16));
        } catch (UnknownHostException e) {
            return null;
        }
    }

    private static boolean isHex(String text, int from, int to) {
        for (int i = from; i < to; ++i) {
            if (Character.digit(text.charAt(i), 16) < 0 || text.charAt(i) > 'f') {
                return false;
            }
        }
        return true;
    }
}
