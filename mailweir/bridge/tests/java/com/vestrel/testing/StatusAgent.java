package com.vestrel.testing;

import com.vestrel.agent.Status;
import java.util.ArrayList;
import java.util.List;

/** An agent that keeps the statuses reported to it and answers updateStatus with a set value. */
public class StatusAgent {
    public final List<Status> statuses = new ArrayList<>();
    public final List<String> methods = new ArrayList<>();
    public int answer;
    public boolean failUpdates;

    public String getAgentUrl() { return "agent:outlook"; }

    public int updateStatus(Status status) {
        methods.add("updateStatus");
        statuses.add(status);
        if (failUpdates) {
            throw new IllegalStateException("status refused");
        }
        return answer;
    }

    public void addStatus(Status status) {
        methods.add("addStatus");
        statuses.add(status);
    }

    public void deleteStatus(Status status) {
        methods.add("deleteStatus");
        statuses.add(status);
    }

    public int statusCount() { return statuses.size(); }
    public Status statusAt(int i) { return statuses.get(i); }
}

