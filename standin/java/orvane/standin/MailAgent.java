package orvane.standin;

import com.vestrel.agent.Status;
import com.vestrel.outlook.OutlookAgent;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;

/**
 * The e-mail agent when the mail agent's native library is there: its troll crawls the user's
 * mail stores through the library, and new mail reaches the server through the library's
 * new-mail sync, checked every few seconds.
 */
final class MailAgent extends OutlookAgent {
    static final long SYNC_INTERVAL_MILLIS = 2000;

    private final ServerState state;
    private final Object syncLock = new Object();
    private final List<String> toSync = new ArrayList<>();
    private Thread troll;
    private Thread sync;
    private volatile boolean stopping;

    private MailAgent(String url, ServerState state) {
        super(url);
        this.state = state;
    }

    /** The agent, or null with the reason on stderr when the library cannot be loaded. */
    static MailAgent load(String url, ServerState state) {
        try {
            MailAgent agent = new MailAgent(url, state);
            agent.initMAPI();
            String profiles = agent.getPropertyFromAgent("Profiles");
            if (profiles != null && !profiles.isEmpty()) {
                // Follows the mail client: a session and new-mail notifications while it runs.
                agent.checkOutlook(false);
                return agent;
            }
            agent.deinitMAPI();
            System.err.println("orvane-standin: no mail profiles are set up");
        } catch (UnsatisfiedLinkError | SecurityException e) {
            System.err.println("orvane-standin: the mail agent's library is not loaded (" + e.getMessage() + ")");
        } catch (Exception e) {
            System.err.println("orvane-standin: the mail stores cannot be opened: " + e);
        }
        return null;
    }

    /** The properties the mail stores answer: profiles and folder records. */
    static boolean isStoreProperty(String key) {
        return key.equals("Profiles") || key.equals("DefaultProfile") || key.equals("ActiveProfile")
            || key.startsWith("FoldersOf:");
    }

    String storeProperty(String key) throws ServerFault {
        try {
            String value = getPropertyFromAgent(key);
            return value == null ? "" : value;
        } catch (Exception e) {
            throw ServerFault.of("errStoreProperty", "The mail stores cannot tell ^key^: ^reason^.", "key", key,
                                 "reason", String.valueOf(e.getMessage()));
        }
    }

    /** Starts new-mail sync; the troll starts when its task does. */
    void start() {
        sync = new Thread(this::syncLoop, "mail-sync");
        sync.setDaemon(true);
        sync.start();
    }

    void stop() {
        stopping = true;
        synchronized (syncLock) {
            syncLock.notifyAll();
        }
    }

    synchronized void startTroll() {
        if (troll != null && troll.isAlive()) {
            return;
        }
        troll = new Thread(this::runTroll, "mail-troll");
        troll.setDaemon(true);
        troll.start();
    }

    @Override
    public int updateStatus(Status status) {
        return state.agents.reportTroll(getAgentUrl(), status);
    }

    private void runTroll() {
        Map<String, Object> failure = null;
        try {
            Object profile = state.agents.getProperty(getAgentUrl(), "TrollProfile", false).get("TrollProfile");
            if (profile instanceof String name && !name.isEmpty()) {
                setTrollProfile(name);
            }
            initTroll(false);
            try {
                while (!stopping && addMoreMessages()) {
                    // Each step hands at most one batch of messages to the server.
                }
                updateTimestampOfFolders();
            } finally {
                deinitTroll();
            }
        } catch (Exception | UnsatisfiedLinkError e) {
            failure = ServerFault.of("errTrollFailed", "The mail crawl failed: ^reason^.", "reason",
                                     String.valueOf(e.getMessage())).struct();
            System.err.println("orvane-standin: the mail crawl failed: " + e);
        }
        state.agents.endTroll(getAgentUrl(), failure);
    }

    /** Called by the library's sync (through the server's syncNoun) with the URLs to bring up to date. */
    void queueSync(List<String> urls) {
        synchronized (syncLock) {
            toSync.addAll(urls);
        }
    }

    private void syncLoop() {
        while (!stopping) {
            try {
                checkOutlook(false);
                syncMailThread();
                String[] urls;
                synchronized (syncLock) {
                    urls = toSync.toArray(new String[0]);
                    toSync.clear();
                }
                if (urls.length > 0) {
                    String[] removed = syncMail(urls);
                    for (String url : removed == null ? new String[0] : removed) {
                        state.nouns.remove(Map.of("URL", url));
                    }
                }
            } catch (Exception | UnsatisfiedLinkError e) {
                System.err.println("orvane-standin: new-mail sync: " + e);
            }
            synchronized (syncLock) {
                try {
                    syncLock.wait(SYNC_INTERVAL_MILLIS);
                } catch (InterruptedException e) {
                    return;
                }
            }
        }
    }
}
