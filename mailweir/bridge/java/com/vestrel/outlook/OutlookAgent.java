package com.vestrel.outlook;

/**
 * The native methods of the data server's mail agent, in libMailweir.so. The agent's own
 * behaviour (its URL, where its status reports go) belongs to the server's subclass.
 */
public class OutlookAgent {
    static {
        System.loadLibrary("Mailweir");
    }

    private final String agentUrl;

    public OutlookAgent(String agentUrl) { this.agentUrl = agentUrl; }

    public String getAgentUrl() { return agentUrl; }

    /** Progress of the agent's task; 2 asks a running crawl to stop. */
    public int updateStatus(com.vestrel.agent.Status status) { return 0; }

    public native int threadIdle();
    public native String getPropertyFromAgent(String name);
}
