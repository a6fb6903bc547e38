package orvane.standin;

import java.io.IOException;
import java.nio.file.FileAlreadyExistsException;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.attribute.FileAttribute;
import java.nio.file.attribute.PosixFileAttributes;
import java.nio.file.attribute.PosixFilePermission;
import java.nio.file.attribute.PosixFilePermissions;
import java.util.EnumSet;
import java.util.Set;

/**
 * What the server keeps about a person (the store, its logs) is theirs alone: folders are made
 * 0700 and files 0600 from the start, and one that another user could read or write, one that
 * belongs to someone else, or a symbolic link that leads elsewhere is refused, never used.
 */
public final class PrivateFiles {
    static final FileAttribute<Set<PosixFilePermission>> FOLDER_MODE =
        PosixFilePermissions.asFileAttribute(PosixFilePermissions.fromString("rwx------"));
    static final FileAttribute<Set<PosixFilePermission>> FILE_MODE =
        PosixFilePermissions.asFileAttribute(PosixFilePermissions.fromString("rw-------"));
    private static final Set<PosixFilePermission> OTHERS_BITS = EnumSet.of(
        PosixFilePermission.GROUP_READ, PosixFilePermission.GROUP_WRITE, PosixFilePermission.GROUP_EXECUTE,
        PosixFilePermission.OTHERS_READ, PosixFilePermission.OTHERS_WRITE, PosixFilePermission.OTHERS_EXECUTE);

    /** A place the server will not use, named in the message with what is wrong and how to mend it. */
    public static final class Refused extends IOException {
        private static final long serialVersionUID = 1L;

        Refused(String message) { super(message); }
    }

    private PrivateFiles() {}

    /** Makes the folder (and missing parents) private if absent, then checks it; returns it. */
    public static Path folder(Path folder) throws IOException {
        if (!Files.exists(folder, LinkOption.NOFOLLOW_LINKS)) {
            try {
                Files.createDirectories(folder, FOLDER_MODE);
            } catch (FileAlreadyExistsException e) {
                // Made meanwhile by another start; checked below like any other.
            }
        }
        check(folder, true);
        return folder;
    }

    /** Makes the file empty and private if absent, then checks it; returns it. */
    public static Path file(Path file) throws IOException {
        try {
            Files.createFile(file, FILE_MODE);
        } catch (FileAlreadyExistsException e) {
            // Checked below.
        }
        check(file, false);
        return file;
    }

    /** Checks a file when it exists; nothing when it does not. */
    public static void checkIfPresent(Path file) throws IOException {
        if (Files.exists(file, LinkOption.NOFOLLOW_LINKS)) {
            check(file, false);
        }
    }

    static void check(Path path, boolean folder) throws IOException {
        PosixFileAttributes attributes = Files.readAttributes(path, PosixFileAttributes.class, LinkOption.NOFOLLOW_LINKS);
        String what = folder ? "folder" : "file";
        if (attributes.isSymbolicLink()) {
            throw new Refused("the " + what + " " + path + " is a symbolic link to "
                              + Files.readSymbolicLink(path) + "; the server keeps private data only in a "
                              + what + " of its own there, so it refuses it (remove the link)");
        }
        if (folder != attributes.isDirectory()) {
            throw new Refused(path + " is not a " + what + "; the server refuses it");
        }
        int owner = (Integer) Files.getAttribute(path, "unix:uid", LinkOption.NOFOLLOW_LINKS);
        if (owner != ownUid()) {
            throw new Refused("the " + what + " " + path + " belongs to another user (uid " + owner
                              + "); the server keeps private data only in its user's own " + what + "s, so it"
                              + " refuses it");
        }
        Set<PosixFilePermission> open = EnumSet.noneOf(PosixFilePermission.class);
        open.addAll(attributes.permissions());
        open.retainAll(OTHERS_BITS);
        if (!open.isEmpty()) {
            throw new Refused("the " + what + " " + path + " is open to other users (mode "
                              + PosixFilePermissions.toString(attributes.permissions())
                              + "); the server keeps private data there and refuses it: make it private with"
                              + " chmod " + (folder ? "700 " : "600 ") + path);
        }
    }

    /** The user this process runs as: the owner of its own /proc entry. */
    static int ownUid() throws IOException {
        return (Integer) Files.getAttribute(Path.of("/proc/self"), "unix:uid");
    }
}
