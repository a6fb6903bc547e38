package com.vestrel.testing;

/** An agent that has a URL but takes no status. */
public class SilentAgent {
    public String getAgentUrl() { return "agent:silent"; }
}
