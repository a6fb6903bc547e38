package orvane.standin;

import java.io.IOException;
import java.nio.file.DirectoryStream;
import java.nio.file.FileVisitResult;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.SimpleFileVisitor;
import java.nio.file.attribute.BasicFileAttributes;
import java.nio.file.attribute.FileTime;
import java.time.Duration;
import java.time.Instant;
import java.util.Map;

/**
 * An opened attachment is saved to a folder of its own in the temporary folder, which has to
 * outlive the server's call (the viewer reads it later). At the next start, those of earlier
 * runs that nobody touched for a day are removed; nothing else in the temporary folder is.
 */
final class AttachmentFolders {
    /** The mail agent's library makes these folders under this name (followed by six characters). */
    static final String PREFIX = "orvane-attachment-";
    static final Duration UNTOUCHED = Duration.ofDays(1);

    private AttachmentFolders() {}

    /** The temporary folder the mail agent's library uses: $TMPDIR when absolute, else /tmp. */
    static Path temporaryFolder(Map<String, String> environment) {
        String tmp = environment.get("TMPDIR");
        return Path.of(tmp != null && tmp.startsWith("/") ? tmp : "/tmp");
    }

    /**
     * Whether the file lies in a folder made for a copy handed to a program (an opened attachment,
     * a message's or a person's copy), by the folder's name wherever the temporary folder was then:
     * such a copy is its item's, never a file of its own.
     */
    static boolean holdsCopy(Path file) {
        Path folder = file.getParent();
        Path name = folder == null ? null : folder.getFileName();
        return name != null && name.toString().length() == PREFIX.length() + 6
            && name.toString().startsWith(PREFIX);
    }

    /** Removes the stale folders; how many went. */
    static int removeStale(Path temporary, Instant now) throws IOException {
        int removed = 0;
        int uid = PrivateFiles.ownUid();
        try (DirectoryStream<Path> entries = Files.newDirectoryStream(temporary, PREFIX + "??????")) {
            for (Path folder : entries) {
                if (Files.isDirectory(folder, LinkOption.NOFOLLOW_LINKS)
                    && (Integer) Files.getAttribute(folder, "unix:uid", LinkOption.NOFOLLOW_LINKS) == uid
                    && !touchedSince(folder, now.minus(UNTOUCHED))) {
                    removeTree(folder);
                    ++removed;
                }
            }
        }
        return removed;
    }

    private static boolean touchedSince(Path folder, Instant limit) throws IOException {
        boolean[] touched = {false};
        FileTime since = FileTime.from(limit);
        Files.walkFileTree(folder, new SimpleFileVisitor<>() {
            @Override
            public FileVisitResult preVisitDirectory(Path dir, BasicFileAttributes a) {
                return visit(a);
            }

            @Override
            public FileVisitResult visitFile(Path file, BasicFileAttributes a) {
                return visit(a);
            }

            private FileVisitResult visit(BasicFileAttributes a) {
                if (a.lastModifiedTime().compareTo(since) > 0 || a.lastAccessTime().compareTo(since) > 0) {
                    touched[0] = true;
                    return FileVisitResult.TERMINATE;
                }
                return FileVisitResult.CONTINUE;
            }
        });
        return touched[0];
    }

    private static void removeTree(Path folder) throws IOException {
        // Links inside are removed as links; what they point to is not the server's.
        Files.walkFileTree(folder, new SimpleFileVisitor<>() {
            @Override
            public FileVisitResult visitFile(Path file, BasicFileAttributes a) throws IOException {
                Files.delete(file);
                return FileVisitResult.CONTINUE;
            }

            @Override
            public FileVisitResult postVisitDirectory(Path dir, IOException e) throws IOException {
                if (e != null) {
                    throw e;
                }
                Files.delete(dir);
                return FileVisitResult.CONTINUE;
            }
        });
    }
}
