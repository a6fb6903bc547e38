package orvane.standin;

import java.nio.file.Path;
import java.util.Map;

/**
 * The user's own folders for what the server keeps, after the desktop's base-folder rules: the
 * store under $XDG_DATA_HOME/orvane, the logs and the port file under $XDG_STATE_HOME/orvane.
 * A variable that is unset, empty or not an absolute path counts as unset.
 */
public final class UserFolders {
    static final String OWN_FOLDER = "orvane";

    private final Map<String, String> environment;

    public UserFolders(Map<String, String> environment) { this.environment = environment; }

    /** The folder of the store. */
    public Path data() { return base("XDG_DATA_HOME", ".local/share").resolve(OWN_FOLDER); }

    /** The folder of the logs and the port file. */
    public Path state() { return base("XDG_STATE_HOME", ".local/state").resolve(OWN_FOLDER); }

    private Path base(String variable, String underHome) {
        String value = environment.get(variable);
        if (value != null && value.startsWith("/")) {
            return Path.of(value);
        }
        String home = environment.get("HOME");
        if (home == null || !home.startsWith("/")) {
            throw new IllegalArgumentException("neither " + variable + " nor HOME names a folder for the server's data");
        }
        return Path.of(home, underHome);
    }
}
