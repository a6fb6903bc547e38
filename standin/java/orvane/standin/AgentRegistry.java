package orvane.standin;

import java.util.ArrayList;
import java.util.Iterator;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

/** The agents by URL with their properties and tasks; every method takes the registry's lock. */
public final class AgentRegistry {
    static final int TASK_START = 1;
    static final int TASK_STOP = 2;

    private final Map<String, Agent> agents = new LinkedHashMap<>();
    /** The e-mail agent whose troll the mail agent's native library does, or null. */
    private MailAgent mailAgent;

    synchronized void attachMailAgent(MailAgent agent) { mailAgent = agent; }

    synchronized MailAgent mailAgentFor(String url) {
        return mailAgent != null && mailAgent.getAgentUrl().equals(url) ? mailAgent : null;
    }

    /**
     * A report of the mail agent's troll; answers 2 (stop) when the task was stopped meanwhile,
     * else 0.
     */
    synchronized int reportTroll(String url, com.vestrel.agent.Status status) {
        Agent a = agents.get(url);
        AgentTask task = a == null ? null : a.tasks.get("troll");
        if (task == null) {
            return TASK_STOP;
        }
        task.report(status);
        return 0;
    }

    /** The mail agent's troll ended: the task leaves at the next poll, failed when error is set. */
    synchronized void endTroll(String url, Map<String, Object> error) {
        Agent a = agents.get(url);
        AgentTask task = a == null ? null : a.tasks.get("troll");
        if (task == null) {
            return;
        }
        if (error != null) {
            task.fail(error);
        } else {
            task.end();
        }
    }

    synchronized void reset(List<Agent> seeded) {
        agents.clear();
        for (Agent a : seeded) {
            agents.put(a.url, a);
        }
    }

    synchronized List<Object> urls(Agent.Kind kind) {
        List<Object> urls = new ArrayList<>();
        for (Agent a : agents.values()) {
            if (a.kind == kind) {
                urls.add(a.url);
            }
        }
        return urls;
    }

    synchronized Map<String, Object> getProperty(String url, String key, boolean persistent) throws ServerFault {
        Agent a = known(url);
        MailAgent mail = mailAgentFor(url);
        if (mail != null && !persistent && MailAgent.isStoreProperty(key)) {
            Map<String, Object> answer = new LinkedHashMap<>();
            answer.put(key, mail.storeProperty(key));
            return answer;
        }
        return Members.get(persistent ? a.persistentProperties : a.properties, key);
    }

    synchronized void setProperty(String url, String key, Object value, boolean persistent) throws ServerFault {
        Agent a = known(url);
        Members.put(persistent ? a.persistentProperties : a.properties, key, value);
    }

    /** State 1 starts the task (a running task goes on as it is), state 2 stops it. */
    synchronized void setTaskState(String url, String taskId, int state) throws ServerFault {
        Agent a = known(url);
        switch (state) {
        case TASK_START -> {
            MailAgent driver = mailAgentFor(a.url);
            if (driver != null && taskId.equals("troll")) {
                if (!a.tasks.containsKey(taskId)) {
                    a.tasks.put(taskId, new AgentTask(a.url, taskId, a.taskName(taskId)));
                    driver.startTroll();
                }
            } else {
                a.tasks.computeIfAbsent(taskId, id -> new AgentTask(a.url, id, a.taskName(id), a.taskSteps));
            }
        }
        case TASK_STOP -> a.tasks.remove(taskId);
        default -> throw ServerFault.of("errBadTaskState", "The task state ^state^ is not known.", "state",
                                        Integer.toString(state));
        }
    }

    /** Starts the troll of the first e-mail agent; false when there is none. */
    synchronized boolean startEmailTroll() throws ServerFault {
        for (Agent a : agents.values()) {
            if (a.kind == Agent.Kind.EMAIL) {
                setTaskState(a.url, "troll", TASK_START);
                return true;
            }
        }
        return false;
    }

    synchronized void failTask(String url, String taskId, Map<String, Object> fault) throws ServerFault {
        AgentTask task = known(url).tasks.get(taskId);
        if (task == null) {
            throw ServerFault.of("errUnknownTask", "The agent has no task ^task^.", "task", taskId);
        }
        task.fail(ServerFault.fromStruct(fault).struct());
    }

    /**
     * The status of every task, each moved on by one item first. A task that had already reached
     * its last item leaves the list, and its agent's troll counts as complete. A task its agent
     * reports on is listed once more in its final state after the agent ended it, so a poller
     * that came late (a short mail crawl ends between two polls) still sees it and its counts.
     */
    synchronized List<Object> pollStatus() throws ServerFault {
        List<Object> statuses = new ArrayList<>();
        for (Agent a : agents.values()) {
            for (Iterator<AgentTask> it = a.tasks.values().iterator(); it.hasNext();) {
                AgentTask task = it.next();
                if (task.endToBeListed()) {
                    statuses.add(task.status());
                    continue;
                }
                if (task.isFinished()) {
                    it.remove();
                    if (task.taskId().equals("troll")) {
                        Members.put(a.properties, Agent.TROLL_COMPLETE, Boolean.TRUE);
                    }
                    continue;
                }
                task.advance();
                statuses.add(task.status());
            }
        }
        return statuses;
    }

    private Agent known(String url) throws ServerFault {
        Agent a = agents.get(url);
        if (a == null) {
            throw ServerFault.of("errUnknownAgent", "There is no agent ^url^.", "url", url);
        }
        return a;
    }
}
