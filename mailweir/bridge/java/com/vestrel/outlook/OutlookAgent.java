package com.vestrel.outlook;

import com.vestrel.agent.Status;

/**
 * The native methods of the data server's mail agent, in libMailweir.so (which calls Java
 * through libBrewhall.so, so that one is loaded first). The agent's own behaviour, its URL and
 * where its status reports go, belongs to the server's subclass.
 */
public class OutlookAgent {
    static {
        System.loadLibrary("Brewhall");
        System.loadLibrary("Mailweir");
    }

    private final String agentUrl;

    public OutlookAgent(String agentUrl) { this.agentUrl = agentUrl; }

    public String getAgentUrl() { return agentUrl; }

    /** Progress of the agent's task; 2 asks a running crawl to stop. */
    public int updateStatus(Status status) { return 0; }

    // The crawl.
    public native void initMAPI();
    public native void deinitMAPI();
    public native void deinitSession();
    public native void initTroll(boolean quiet);
    public native void deinitTroll();
    public native boolean addMoreMessages();
    public native void updateTimestampOfFolders();

    // The mail client and single messages.
    public native boolean checkOutlook(boolean assumeRunning);
    public native boolean isOutlookAppRunning();
    public native boolean launchOutlook();
    public native void openMailMessage(String messageUrl);
    public native void openContact(String personUrlOrAddress, String displayName);
    public native void openFile(String attachmentUrl);
    public native String getMessageText(String messageUrl);
    public native boolean isMessageValid(String messageUrl);
    /** The text of a message isMessageValid accepts, or null: the message is opened once. */
    public native String getValidMessageText(String messageUrl);
    public native boolean isMessageRead(String messageUrl);
    public native boolean isAttachmentValid(String attachmentUrl);

    // New mail, properties and folder contents.
    public native String[] syncMail(String[] messageUrls);
    public native void syncMailThread();
    /**
     * Sleeps until there is mail for syncMailThread (a store recorded a change, the first message
     * the server could not store was kept, or deinitSyncNewMail was called), at most
     * longestMillis, and at most whileKeptMillis while kept mail waits to be offered again. True
     * when woken by one of those.
     */
    public native boolean awaitNewMail(long longestMillis, long whileKeptMillis);
    public native int threadIdle();
    public native void deinitSyncNewMail();
    public native void clearSyncNewMailCache();
    public native String getPropertyFromAgent(String name);
    public native int getContainerItemCount(String folderUrl);
    public native String[] getContainerItems(String folderUrl);
    public native void setTrollProfile(String profile);
    /**
     * The new-mail watch follows the chosen folders the open session holds (its profile's own
     * receiving and sent folders when it holds none of them); the chosen folders it does not hold,
     * separated by ", ", or "" when every one is watched.
     */
    public native String watchTrollFolders();
}
