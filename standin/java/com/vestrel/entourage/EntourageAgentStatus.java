package com.vestrel.entourage;

import com.vestrel.agent.Status;

/** The status kind of agents that report through the server interface. */
public class EntourageAgentStatus extends Status {
    public EntourageAgentStatus() {}
}
