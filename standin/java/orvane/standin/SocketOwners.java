package orvane.standin;

import java.io.IOException;
import java.net.InetAddress;
import java.net.InetSocketAddress;
import java.net.UnknownHostException;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.charset.StandardCharsets;
import java.nio.file.DirectoryStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.HashSet;
import java.util.List;
import java.util.Map;
import java.util.OptionalInt;
import java.util.Set;
import java.util.concurrent.ConcurrentHashMap;

/**
 * Who owns the other end of a loopback connection, from the kernel's socket tables (/proc/net/tcp
 * and tcp6). The client's own socket is listed with its address as the local one and ours as the
 * remote one, and with the uid of the process that made it.
 *
 * <p>Reading the tables walks the kernel's whole socket hash, milliseconds on a large machine, so
 * each connection is looked up once: the server's own sockets (the descriptors of this process)
 * are remembered by inode with the connection each one carries. A later request is answered from
 * that memory only while every socket this process holds is one it remembers: the request arrived
 * on one of them, and no two live sockets carry the same pair of addresses. A socket not met before
 * (a new connection, perhaps one that took the addresses of a connection that was reset and whose
 * descriptor is not closed yet) sends the lookup back to the tables.
 */
final class SocketOwners {
    static final Path[] TABLES = {Path.of("/proc/net/tcp"), Path.of("/proc/net/tcp6")};
    static final Path OWN_DESCRIPTORS = Path.of("/proc/self/fd");
    /** The tables are the kernel's; a larger one is not read whole. */
    static final int MAX_TABLE_BYTES = 16 << 20;

    /** A row of a table: its two ends, the owner's uid and the socket's inode. */
    record Row(InetSocketAddress local, InetSocketAddress remote, int uid, long inode) {}

    /** A socket of this process: the connection it carries and the peer's owner, if it is one. */
    private record Known(InetSocketAddress peer, InetSocketAddress ours, OptionalInt owner) {}

    private static final Known NOT_A_CONNECTION = new Known(null, null, OptionalInt.empty());

    private final Map<Long, Known> known = new ConcurrentHashMap<>();

    /** The uid of the process whose socket is the peer of ours, when the tables list it. */
    OptionalInt ownerOf(InetSocketAddress peer, InetSocketAddress ours) {
        Set<Long> open = openSockets();
        Known remembered = rememberedConnection(open, peer, ours);
        if (remembered != null) {
            return remembered.owner();
        }
        List<Row> rows = readTables();
        learn(open, rows);
        remembered = rememberedConnection(open, peer, ours);
        // Not remembered when this process's descriptors could not be listed.
        return remembered != null ? remembered.owner() : ownerIn(rows, peer, ours);
    }

    /** The connection with these addresses among the open sockets, when every one is known. */
    private Known rememberedConnection(Set<Long> open, InetSocketAddress peer, InetSocketAddress ours) {
        Known found = null;
        for (Long inode : open) {
            Known socket = known.get(inode);
            if (socket == null) {
                return null;
            }
            if (peer.equals(socket.peer()) && ours.equals(socket.ours())) {
                found = socket;
            }
        }
        return found;
    }

    /**
     * Remembers what each open socket is: a connection listed in the tables with its peer's owner,
     * or no connection (a listening or local socket). The sockets were listed before the tables
     * were read, so every connection among them that still lives is in the tables.
     */
    private void learn(Set<Long> open, List<Row> rows) {
        Map<List<InetSocketAddress>, Integer> owners = new HashMap<>();
        Map<Long, Row> ownRows = new HashMap<>();
        for (Row row : rows) {
            owners.putIfAbsent(List.of(row.local(), row.remote()), row.uid());
            if (open.contains(row.inode())) {
                ownRows.put(row.inode(), row);
            }
        }
        known.keySet().retainAll(open);
        for (Long inode : open) {
            Row own = ownRows.get(inode);
            if (own == null) {
                known.putIfAbsent(inode, NOT_A_CONNECTION);
                continue;
            }
            Integer owner = owners.get(List.of(own.remote(), own.local()));
            known.put(inode, new Known(own.remote(), own.local(),
                                       owner == null ? OptionalInt.empty() : OptionalInt.of(owner)));
        }
    }

    /** The inodes of the sockets among this process's descriptors. */
    static Set<Long> openSockets() {
        Set<Long> inodes = new HashSet<>();
        try (DirectoryStream<Path> descriptors = Files.newDirectoryStream(OWN_DESCRIPTORS)) {
            for (Path descriptor : descriptors) {
                try {
                    String target = Files.readSymbolicLink(descriptor).toString();
                    if (target.startsWith("socket:[") && target.endsWith("]")) {
                        inodes.add(Long.parseLong(target, 8, target.length() - 1, 10));
                    }
                } catch (IOException | NumberFormatException closedMeanwhile) {
                    // gone between the listing and the read, or not a socket
                }
            }
        } catch (IOException e) {
            // Without the list nothing is remembered: every socket counts as unknown.
            inodes.add(-1L);
        }
        return inodes;
    }

    private static List<Row> readTables() {
        List<Row> rows = new ArrayList<>();
        for (Path table : TABLES) {
            try (var in = Files.newInputStream(table)) {
                rows.addAll(rowsIn(in.readNBytes(MAX_TABLE_BYTES)));
            } catch (IOException e) {
                // No such table (IPv6 off): the other one may still list the socket.
            }
        }
        return rows;
    }

    /** The uid of the row whose local end is the peer and whose remote end is ours. */
    static OptionalInt ownerIn(byte[] table, InetSocketAddress peer, InetSocketAddress ours) {
        return ownerIn(rowsIn(table), peer, ours);
    }

    private static OptionalInt ownerIn(List<Row> rows, InetSocketAddress peer, InetSocketAddress ours) {
        for (Row row : rows) {
            if (row.local().equals(peer) && row.remote().equals(ours)) {
                return OptionalInt.of(row.uid());
            }
        }
        return OptionalInt.empty();
    }

    /**
     * The rows of a table. Each is "sl: LOCAL REMOTE st tx:rx tr:when retrnsmt uid timeout inode
     * ...", addresses in hex as the kernel prints them (each 32-bit word of the address in the
     * machine's byte order, the port in hex). Rows that do not read as such are skipped.
     */
    static List<Row> rowsIn(byte[] table) {
        List<Row> rows = new ArrayList<>();
        String text = new String(table, StandardCharsets.ISO_8859_1);
        for (String line : text.split("\n")) {
            String[] fields = line.trim().split("\\s+");
            if (fields.length < 10 || !fields[0].endsWith(":")) {
                continue;
            }
            InetSocketAddress local = address(fields[1]);
            InetSocketAddress remote = address(fields[2]);
            long uid = number(fields[7]);
            long inode = number(fields[9]);
            if (local != null && remote != null && uid >= 0 && uid <= 0xffffffffL && inode >= 0) {
                rows.add(new Row(local, remote, (int) uid, inode));
            }
        }
        return rows;
    }

    /** A decimal number, or -1. */
    private static long number(String field) {
        if (field.isEmpty() || field.length() > 18) {
            return -1;
        }
        for (int i = 0; i < field.length(); ++i) {
            if (field.charAt(i) < '0' || field.charAt(i) > '9') {
                return -1;
            }
        }
        return Long.parseLong(field);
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
