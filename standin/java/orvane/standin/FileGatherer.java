package orvane.standin;

import com.vestrel.agent.Status;
import com.vestrel.file.FileAgentWin;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.attribute.BasicFileAttributes;
import java.time.LocalDateTime;
import java.time.ZoneOffset;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;

/**
 * The file agent's gathering: every document the desktop lists as recently used, as the file
 * agent's library finds them, becomes a file noun. Its task reports real counts and the time the
 * rest will take at the pace so far.
 */
final class FileGatherer {
    private static final String FILE_TYPE = "com.vestrel.orvane.nouns.FileInstance;com.vestrel.orvane.nouns.BaseNoun";

    private static final String HEX = "0123456789ABCDEF";

    private static final String LISTING = "Listing the recent files";

    private final ServerState state;

    FileGatherer(ServerState state) { this.state = state; }

    /** Starts the gathering on a thread of its own; the agent's task ends when it does. */
    void start(String agentUrl) {
        Thread t = new Thread(() -> gather(agentUrl), "file-gathering");
        t.setDaemon(true);
        t.start();
    }

    private void gather(String agentUrl) {
        Map<String, Object> failure = null;
        try {
            List<String> targets = recentFiles();
            long started = System.nanoTime();
            // Until the first file is gathered the action says what is being done, never a bare "File: ".
            report(agentUrl, targets.size(), 0, -1, started, LISTING, "");
            for (int i = 0; i < targets.size(); ++i) {
                Map<String, Object> noun = fileNoun(Path.of(targets.get(i)));
                if (noun != null) {
                    state.nouns.add(noun, false);
                }
                long elapsed = System.nanoTime() - started;
                long remaining = elapsed / (i + 1) * (targets.size() - i - 1) / 1_000_000_000L;
                String name = Path.of(targets.get(i)).getFileName() == null ? targets.get(i)
                                                                           : Path.of(targets.get(i)).getFileName().toString();
                if (report(agentUrl, targets.size(), i + 1, remaining, started, "File: ", name) != 0) {
                    break;
                }
            }
            System.err.println("orvane-standin: the file gathering ended with " + targets.size() + " recent files");
        } catch (Exception | LinkageError e) {
            failure = ServerFault.of("errFileGatheringFailed", "The recent files cannot be gathered: ^reason^.",
                                     "reason", String.valueOf(e.getMessage())).struct();
            System.err.println("orvane-standin: the file gathering failed: " + e);
        }
        state.agents.endTroll(agentUrl, failure);
    }

    /**
     * The documents the library reports, each once, in its order; only those that are still there,
     * and never a copy that was handed to a program (the desktop lists those as used like any file).
     */
    private static List<String> recentFiles() {
        Set<String> found = new LinkedHashSet<>();
        FileAgentWin agent = new FileAgentWin() {
            @Override
            protected void addRecentFiles(String shortcut, String target) {
                if (target != null && !target.isEmpty()) {
                    found.add(target);
                }
            }
        };
        // Every recent document: the desktop's list is itself kept short.
        agent.getRecentFiles(1970, 0, 1, 0, 0, 0);
        List<String> present = new ArrayList<>();
        for (String target : found) {
            Path path = Path.of(target);
            if (Files.isRegularFile(path) && !AttachmentFolders.holdsCopy(path)) {
                present.add(target);
            }
        }
        return present;
    }

    /** The noun the watcher would report for the file: name, path, URL, size and times (UTC). */
    static Map<String, Object> fileNoun(Path path) {
        BasicFileAttributes attributes;
        try {
            attributes = Files.readAttributes(path, BasicFileAttributes.class, LinkOption.NOFOLLOW_LINKS);
        } catch (IOException e) {
            return null;
        }
        Map<String, Object> noun = new LinkedHashMap<>();
        noun.put("Type", FILE_TYPE);
        noun.put("URL", fileUrl(path.toString()));
        noun.put("Name", path.getFileName().toString());
        noun.put("Path", path.toString());
        noun.put("LastModified", utc(attributes.lastModifiedTime().toMillis()));
        noun.put("Size:long", Long.toString(attributes.size()));
        return noun;
    }

    /**
     * The URL the clients give the file at the path: its UTF-8 bytes escaped but for letters,
     * digits and a few marks, and every ASCII letter after "file://" rotated by 13.
     */
    static String fileUrl(String path) {
        StringBuilder escaped = new StringBuilder();
        for (byte b : path.getBytes(StandardCharsets.UTF_8)) {
            char c = (char) (b & 0xff);
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                || "!'()*-./:@\\_~".indexOf(c) >= 0) {
                escaped.append(c);
            } else {
                escaped.append('%').append(HEX.charAt(c >> 4)).append(HEX.charAt(c & 0xf));
            }
        }
        StringBuilder url = new StringBuilder("file://");
        for (int i = 0; i < escaped.length(); ++i) {
            char c = escaped.charAt(i);
            if (c >= 'a' && c <= 'z') {
                c = (char) ('a' + (c - 'a' + 13) % 26);
            } else if (c >= 'A' && c <= 'Z') {
                c = (char) ('A' + (c - 'A' + 13) % 26);
            }
            url.append(c);
        }
        return url.toString();
    }

    private static XmlRpcDate utc(long millis) {
        return XmlRpcDate.of(LocalDateTime.ofEpochSecond(millis / 1000, 0, ZoneOffset.UTC));
    }

    private int report(String agentUrl, int max, int current, long remainingSeconds, long started, String label,
                       String item) {
        Status status = new Status();
        status.setMaxItemCount(max);
        status.setCurItemCount(current);
        if (remainingSeconds >= 0) {
            status.setTimeRemaining(remainingSeconds);
        }
        status.setElapsedTime((System.nanoTime() - started) / 1_000_000_000L);
        status.setItemLabel(label);
        status.setItemName(item);
        return state.agents.reportTroll(agentUrl, status);
    }
}
