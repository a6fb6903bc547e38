package orvane.standin;

import com.vestrel.OrvaneException;
import com.vestrel.agent.Status;
import com.vestrel.outlook.OutlookAgent;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;

/**
 * The e-mail agent when the mail agent's native library is there: its troll crawls the user's
 * mail stores through the library, and new mail reaches the server through the library's
 * new-mail sync, which sleeps until the store watches record a change.
 */
final class MailAgent extends OutlookAgent {
    /** How often mail the server could not store is offered again. */
    static final long KEPT_MAIL_RETRY_MILLIS = 2000;
    /**
     * A round now and then even when no mail comes, so that the mail client's coming and going is
     * followed; rare enough that an idle server hardly wakes for it.
     */
    static final long QUIET_ROUND_MILLIS = 60_000;
    static final String TROLL_FOLDERS = "TrollFolders";
    static final String TROLL_PROFILE = "TrollProfile";

    private final ServerState state;
    /**
     * Held by a crawl for the whole of its run and by each round of new-mail sync: a sync clears
     * folder times that a running crawl uses, so a sync asked for meanwhile waits for the crawl
     * to end. The messages it was asked about stay queued until it runs.
     */
    private final Object crawlOrSync = new Object();
    private final Object syncLock = new Object();
    private final List<String> toSync = new ArrayList<>();
    private Thread troll;
    private boolean trollQuiet;
    /** The catch-up started with the server, which the legend's warm-up lets run first. */
    private Thread startCatchUp;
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
            if (e instanceof OrvaneException) {
                // The library's own error, so the wizard shows what it says (a store whose
                // folder does not exist, for one).
                throw ItemOpener.fault(e);
            }
            throw ServerFault.of("errStoreProperty", "The mail stores cannot tell ^key^: ^reason^.", "key", key,
                                 "reason", String.valueOf(e.getMessage()));
        }
    }

    /**
     * Starts new-mail sync; the troll starts when its task does. After a gathering that completed
     * in an earlier run, a quiet crawl first brings what arrived while the server was down: each
     * folder stops at the time stored for it.
     */
    void start(boolean catchUp) {
        if (catchUp) {
            startCrawl(true);
            synchronized (this) {
                startCatchUp = troll;
            }
        }
        sync = new Thread(this::syncLoop, "mail-sync");
        sync.setDaemon(true);
        sync.start();
    }

    void stop() {
        stopping = true;
        try {
            // Nothing more is recorded, which wakes the sync from its wait.
            deinitSyncNewMail();
        } catch (Exception | UnsatisfiedLinkError e) {
            System.err.println("orvane-standin: the new-mail watch does not end: " + e);
        }
    }

    /** Waits for the crawl and the sync to finish what they do; they stop once asked to. */
    void awaitStopped() {
        Thread crawl;
        synchronized (this) {
            crawl = troll;
        }
        try {
            for (Thread t : new Thread[] {crawl, sync}) {
                if (t != null && t != Thread.currentThread()) {
                    t.join();
                }
            }
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    void startTroll() { startCrawl(false); }

    /** Waits for the catch-up this server started with to end; at once when there was none. */
    void awaitStartCatchUp() throws InterruptedException {
        Thread catchUp;
        synchronized (this) {
            catchUp = startCatchUp;
        }
        if (catchUp != null) {
            catchUp.join();
        }
    }

    /**
     * Re-opens the mail session on the chosen profile when another one is open, so that the
     * folders listed and crawled are that profile's. A running crawl or sync ends its round
     * first.
     */
    void useProfile(String profile) throws Exception {
        synchronized (crawlOrSync) {
            String open;
            try {
                open = getPropertyFromAgent("ActiveProfile");
            } catch (Exception e) {
                open = null; // no session is open
            }
            String wanted = profile.isEmpty() ? getPropertyFromAgent("DefaultProfile") : profile;
            if (wanted == null || wanted.equals(open)) {
                return;
            }
            setTrollProfile(profile);
            deinitMAPI();
            initMAPI();
            checkOutlook(false);
            System.err.println("orvane-standin: the mail session is open on the profile " + wanted);
            // The new session's stores are not watched yet: without this new mail would wait
            // for the next gathering.
            String notWatched = watchTrollFolders();
            if (notWatched != null && !notWatched.isEmpty()) {
                System.err.println("orvane-standin: the profile " + wanted + " has none of the chosen folders "
                                   + notWatched + "; new mail is followed in its own folders");
            }
        }
    }

    /**
     * The chosen folders just stored are watched for new mail from now on; one the profile in use
     * does not hold is the fault, so that whoever chose it is told. A running crawl or sync ends
     * its round first.
     */
    void watchChosenFolders() throws Exception {
        String notWatched;
        synchronized (crawlOrSync) {
            notWatched = watchTrollFolders();
        }
        if (notWatched != null && !notWatched.isEmpty()) {
            throw ServerFault.of("errFoldersNotWatched",
                                 "New mail is not followed in ^folders^: the mail profile in use has no such folder.",
                                 "folders", notWatched);
        }
    }

    /** A gathering asked for during the quiet crawl runs after it; any other start while one runs is not needed. */
    private synchronized void startCrawl(boolean quiet) {
        if (troll != null && troll.isAlive() && !(trollQuiet && !quiet)) {
            return;
        }
        Thread previous = troll;
        trollQuiet = quiet;
        troll = new Thread(() -> {
            try {
                if (previous != null) {
                    previous.join();
                }
            } catch (InterruptedException e) {
                return;
            }
            runTroll(quiet);
        }, "mail-troll");
        troll.setDaemon(true);
        troll.start();
    }

    @Override
    public int updateStatus(Status status) {
        return state.agents.reportTroll(getAgentUrl(), status);
    }

    private void runTroll(boolean quiet) {
        Map<String, Object> failure = null;
        try {
            Object profile = state.agents.getProperty(getAgentUrl(), TROLL_PROFILE, false).get(TROLL_PROFILE);
            if (profile instanceof String name && !name.isEmpty()) {
                useProfile(name);
            }
            synchronized (crawlOrSync) {
                crawl(quiet);
                // Naming a folder's messages holds every name at once, in the library's heap and
                // in the runtime's: given back before the server idles.
                if (quiet && dropDeparted()) {
                    state.db.releaseMemory();
                    MemoryRelease.giveBack("the listing of the messages that left folders");
                }
                System.err.println("orvane-standin: the mail crawl ended");
            }
        } catch (Exception | UnsatisfiedLinkError e) {
            failure = ServerFault.of("errTrollFailed", "The mail crawl failed: ^reason^.", "reason",
                                     String.valueOf(e.getMessage())).struct();
            System.err.println("orvane-standin: the mail crawl failed: " + e);
        }
        state.agents.endTroll(getAgentUrl(), failure);
    }

    /**
     * The crawl step by step: each message it hands over is stored whole under the database's
     * lock, taken message by message so that the window's calls get in between, and the messages
     * of many steps share transactions, so a database on disk writes each page it changes once for
     * many messages instead of once a step. What was stored before a failure is kept; the folders'
     * times are written once every message before them is.
     */
    private void crawl(boolean quiet) throws Exception {
        long writesBefore = state.db.gatheredWrites();
        if (!quiet) {
            MemoryRelease.beforeGathering();
        }
        try {
            state.nouns.gathering(() -> {
                initTroll(quiet);
                while (!stopping && addMoreMessages()) {
                    // Each step hands at most one batch of messages to the server.
                }
                return null;
            });
            updateTimestampOfFolders();
        } finally {
            // A catch-up that stored nothing took nothing to give back; one that stored messages
            // gives back before the library trims the C heap, which takes the store's freed pages
            // along.
            if (quiet && state.db.gatheredWrites() != writesBefore) {
                MemoryRelease.afterCatchUp(state.db);
            }
            deinitTroll();
            if (!quiet) {
                MemoryRelease.afterGathering(state.db);
            }
        }
    }

    /**
     * After the catch-up: messages that left a crawled folder while the server was down (moved
     * elsewhere, where the catch-up gathered them again, or deleted) are dropped, so that each is
     * held once, at its present place. A folder is looked into only when the server holds more of
     * its messages than it has now; one whose messages cannot all be named is left as it is.
     * Whether a folder's messages were named.
     */
    private boolean dropDeparted() throws ServerFault {
        Object folders = state.agents.getProperty(getAgentUrl(), TROLL_FOLDERS, false).get(TROLL_FOLDERS);
        if (!(folders instanceof String text)) {
            return false;
        }
        boolean named = false;
        for (String entryIdHex : FolderRecords.entryIds(text)) {
            String folderUrl = "outlook:/" + entryIdHex;
            String[] present;
            try {
                if (state.nouns.countIn(folderUrl) <= getContainerItemCount(folderUrl)) {
                    continue;
                }
                named = true;
                present = getContainerItems(folderUrl);
            } catch (Exception e) {
                System.err.println("orvane-standin: the folder " + folderUrl + " cannot be listed: " + e);
                continue;
            }
            List<String> here = present == null ? null : Arrays.asList(present);
            if (here == null || here.contains(null)) {
                continue;
            }
            Set<String> kept = new HashSet<>(here);
            int dropped = 0;
            for (String url : state.nouns.messagesIn(folderUrl)) {
                if (!kept.contains(url)) {
                    state.nouns.remove(Map.of("URL", url));
                    ++dropped;
                }
            }
            System.err.println("orvane-standin: " + dropped + " messages left " + folderUrl + " while the server was down");
        }
        return named;
    }

    /** Called by the library's sync (through the server's syncNoun) with the URLs to bring up to date. */
    void queueSync(List<String> urls) {
        synchronized (syncLock) {
            toSync.addAll(urls);
        }
    }

    private void syncRound() throws ServerFault {
        if (stopping) {
            return;
        }
        checkOutlook(false);
        syncMailThread();
        String[] urls;
        synchronized (syncLock) {
            urls = toSync.toArray(new String[0]);
            toSync.clear();
        }
        if (urls.length > 0) {
            System.err.println("orvane-standin: new-mail sync of " + urls.length + " messages");
            String[] removed = syncMail(urls);
            for (String url : removed == null ? new String[0] : removed) {
                state.nouns.remove(Map.of("URL", url));
            }
        }
    }

    private void syncLoop() {
        while (!stopping) {
            try {
                synchronized (crawlOrSync) {
                    syncRound();
                }
            } catch (Exception | UnsatisfiedLinkError e) {
                System.err.println("orvane-standin: new-mail sync: " + e);
            }
            if (!stopping) {
                awaitNewMail(QUIET_ROUND_MILLIS, KEPT_MAIL_RETRY_MILLIS);
            }
        }
    }
}
