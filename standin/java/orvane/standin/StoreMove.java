package orvane.standin;

import java.io.IOException;
import java.nio.file.DirectoryStream;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.nio.file.attribute.PosixFilePermissions;
import java.util.ArrayList;
import java.util.List;

/**
 * Earlier versions kept the store in the server home's data/ folder, shared by every user of the
 * installation. The first start that finds one there and none in the user's own folder moves it
 * over whole, so nothing gathered is lost and the program folder is left without user data.
 */
final class StoreMove {
    private StoreMove() {}

    /** Moves the old store when there is one to move; the line for the log, or null. */
    static String moveOld(Path oldFolder, Path dataFolder) throws IOException {
        Path oldStore = oldFolder.resolve(Database.FILE_NAME);
        if (!Files.isRegularFile(oldStore, LinkOption.NOFOLLOW_LINKS)
            || Files.exists(dataFolder.resolve(Database.FILE_NAME), LinkOption.NOFOLLOW_LINKS)) {
            return null;
        }
        // The database goes last: a move cut short leaves none in the new place, so the next
        // start finishes it, and the write-ahead log is never parted from its database.
        List<Path> files = new ArrayList<>();
        try (DirectoryStream<Path> entries = Files.newDirectoryStream(oldFolder)) {
            for (Path entry : entries) {
                if (Files.isRegularFile(entry, LinkOption.NOFOLLOW_LINKS) && !entry.equals(oldStore)) {
                    files.add(entry);
                }
            }
        }
        files.add(oldStore);
        for (Path file : files) {
            Path target = dataFolder.resolve(file.getFileName());
            Files.move(file, target, StandardCopyOption.REPLACE_EXISTING);
            Files.setPosixFilePermissions(target, PosixFilePermissions.fromString("rw-------"));
        }
        try {
            Files.delete(oldFolder);
        } catch (IOException e) {
            // Something else lies there; it stays.
        }
        return "moved the store from " + oldFolder + " to " + dataFolder + " (" + files.size() + " files)";
    }
}
