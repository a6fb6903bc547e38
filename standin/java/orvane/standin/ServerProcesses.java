package orvane.standin;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.HashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;

/**
 * The launcher's Java runtimes of this user, as /proc shows them: a start and a stop run side by
 * side (the launcher waits for neither), so each looks for the other before it acts. Only the
 * processes whose user folders give the same store count, so the servers of other users and of
 * tests with folders of their own are left alone.
 */
public final class ServerProcesses {
    public static final String ENTRY_CLASS = "org.apache.tomcat.startup.Tomcat";
    /** The kernel's tables are read up to this size. */
    static final int MAX_TABLE_BYTES = 16 << 20;
    /** The state of a listening socket in the kernel's tables. */
    static final String LISTENING = "0A";

    private ServerProcesses() {}

    /** Whether another runtime of the entry runs a stop (or a start) for the store in dataFolder. */
    public static boolean running(boolean stop, Path dataFolder) {
        long self = ProcessHandle.current().pid();
        return ProcessHandle.allProcesses().anyMatch(p -> {
            if (p.pid() == self) {
                return false;
            }
            List<String> arguments = p.info().arguments().map(List::of).orElse(List.of());
            if (!arguments.contains(ENTRY_CLASS)
                || arguments.stream().anyMatch(a -> a.equalsIgnoreCase("-stop")) != stop) {
                return false;
            }
            try {
                return new UserFolders(environmentOf(p.pid())).data().equals(dataFolder);
            } catch (IOException | IllegalArgumentException e) {
                // Ended meanwhile, or another user's.
                return false;
            }
        });
    }

    static Map<String, String> environmentOf(long pid) throws IOException {
        return environmentIn(Files.readAllBytes(Path.of("/proc", Long.toString(pid), "environ")));
    }

    /** The variables of an environment block as /proc gives it: NAME=value, each closed by a NUL. */
    static Map<String, String> environmentIn(byte[] bytes) {
        Map<String, String> environment = new HashMap<>();
        for (String entry : new String(bytes, StandardCharsets.UTF_8).split("\0")) {
            int eq = entry.indexOf('=');
            if (eq > 0) {
                environment.put(entry.substring(0, eq), entry.substring(eq + 1));
            }
        }
        return environment;
    }

    /**
     * The users whose sockets listen on the port, as the kernel's tables list them: another user
     * who holds the port is told apart from a server of this user.
     */
    static Set<Integer> listeningUsers(int port) {
        Set<Integer> users = new HashSet<>();
        for (String table : new String[] {"/proc/net/tcp", "/proc/net/tcp6"}) {
            try (var in = Files.newInputStream(Path.of(table))) {
                users.addAll(listeningUsers(in.readNBytes(MAX_TABLE_BYTES), port));
            } catch (IOException e) {
                // No such table (IPv6 off): the other one may list it.
            }
        }
        return users;
    }

    /**
     * The users of the sockets a table of the kernel's lists as listening on the port. Each row
     * is "sl: LOCAL REMOTE st ... uid timeout inode ...", the local address "HEX:PORT" with the
     * port in hex and the state 0A for a listening socket; rows that do not read as such are
     * skipped.
     */
    static Set<Integer> listeningUsers(byte[] table, int port) {
        Set<Integer> users = new HashSet<>();
        for (String[] row : listeningRows(table, port)) {
            try {
                users.add(Integer.parseInt(row[7]));
            } catch (NumberFormatException e) {
                // not a row of the table
            }
        }
        return users;
    }

    /** The rows of listening sockets on the port, split into their fields (the uid is the eighth). */
    private static List<String[]> listeningRows(byte[] table, int port) {
        List<String[]> rows = new ArrayList<>();
        String portField = String.format(":%04X", port);
        for (String line : new String(table, StandardCharsets.ISO_8859_1).split("\n")) {
            String[] fields = line.trim().split("\\s+");
            if (fields.length >= 8 && fields[0].endsWith(":") && fields[1].endsWith(portField)
                && fields[3].equals(LISTENING)) {
                rows.add(fields);
            }
        }
        return rows;
    }
}
