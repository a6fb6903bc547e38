package orvane.standin;

import java.io.IOException;
import java.nio.file.FileAlreadyExistsException;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.attribute.PosixFilePermission;
import java.nio.file.attribute.PosixFilePermissions;
import java.util.Map;
import java.util.Set;

/**
 * The user's private runtime folder, found as the native programs find it: $ORVANE_RUNTIME_DIR,
 * else $XDG_RUNTIME_DIR/orvane (only an absolute one), else ".orvane-runtime" in the home. Files
 * that prove who a client is live there, so it must be a real folder of this user that nobody
 * else can enter.
 */
final class RuntimeFolder {
    static final String HOME_FOLDER = ".orvane-runtime";

    private RuntimeFolder() {}

    /** The folder the environment names, not checked; null when there is no home. */
    static Path path(Map<String, String> environment) {
        String own = environment.get("ORVANE_RUNTIME_DIR");
        if (own != null && !own.isEmpty()) {
            return Path.of(own);
        }
        String session = environment.get("XDG_RUNTIME_DIR");
        if (session != null && session.startsWith("/")) {
            return Path.of(session, "orvane");
        }
        String home = environment.get("HOME");
        if (home == null || !home.startsWith("/")) {
            home = System.getProperty("user.home", "");
        }
        return home.startsWith("/") ? Path.of(home, HOME_FOLDER) : null;
    }

    /** The folder, made with mode 0700 when missing; refused when it is not this user's alone. */
    static Path ensurePrivate(Path folder) throws IOException {
        if (folder == null || !folder.isAbsolute()) {
            throw new IOException("no runtime folder (set XDG_RUNTIME_DIR or HOME)");
        }
        if (!Files.exists(folder, LinkOption.NOFOLLOW_LINKS)) {
            try {
                Files.createDirectory(folder, PosixFilePermissions.asFileAttribute(
                                                  Set.of(PosixFilePermission.OWNER_READ, PosixFilePermission.OWNER_WRITE,
                                                         PosixFilePermission.OWNER_EXECUTE)));
            } catch (FileAlreadyExistsException e) {
                // made meanwhile; checked below like any other
            }
        }
        if (!Files.isDirectory(folder, LinkOption.NOFOLLOW_LINKS)) {
            throw new IOException(folder + " is not a folder");
        }
        int owner = (Integer) Files.getAttribute(folder, "unix:uid", LinkOption.NOFOLLOW_LINKS);
        int mode = (Integer) Files.getAttribute(folder, "unix:mode", LinkOption.NOFOLLOW_LINKS);
        if (owner != ownUid()) {
            throw new IOException(folder + " belongs to another user (uid " + owner + ")");
        }
        if ((mode & 077) != 0) {
            throw new IOException(folder + " is open to other users (mode " + Integer.toOctalString(mode & 0777) + ")");
        }
        return folder;
    }

    static int ownUid() {
        try {
            return (Integer) Files.getAttribute(Path.of("/proc/self"), "unix:uid");
        } catch (IOException e) {
            throw new IllegalStateException("cannot learn the own user", e);
        }
    }
}
