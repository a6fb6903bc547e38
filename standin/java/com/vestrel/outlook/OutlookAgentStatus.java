package com.vestrel.outlook;

import com.vestrel.agent.Status;

/** The mail agent's kind of status. */
public class OutlookAgentStatus extends Status {
    public OutlookAgentStatus() {}
}
