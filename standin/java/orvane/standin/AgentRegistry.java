package orvane.standin;

import java.sql.ResultSet;
import java.sql.SQLException;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.concurrent.locks.ReentrantLock;

/**
 * The agents by URL with their properties and tasks. They are read from the database at start and
 * every change is written through in a call of the database, so the changes of one server call are
 * one transaction with its nouns. They are held under a lock of their own, taken last (inside a
 * call, never around one): what only reads them, or changes only what is not stored (a reported
 * task's progress), takes that lock alone, and so waits neither for a writer nor for a gathering's
 * message under way.
 */
public final class AgentRegistry {
    static final int TASK_START = 1;
    static final int TASK_STOP = 2;

    private final Database db;
    /** Held over every use of the agents, the fields below and their tasks. */
    private final ReentrantLock lock = new ReentrantLock(true);
    private final Map<String, Agent> agents = new LinkedHashMap<>();
    /** The e-mail agent whose troll the mail agent's native library does, or null. */
    private MailAgent mailAgent;
    /** What gathers the file agents' recent files, or null when their task is scripted. */
    private FileGatherer fileGatherer;

    AgentRegistry(Database db) { this.db = db; }

    /** Runs work on the agents under their lock alone; it uses no call of the database. */
    private <T> T onAgents(Database.Work<T> work) throws ServerFault, SQLException {
        lock.lock();
        try {
            return work.run();
        } finally {
            lock.unlock();
        }
    }

    /** Like {@link #onAgents} for work that raises only faults of the call. */
    private <T> T onAgentsCall(Database.Work<T> work) throws ServerFault {
        try {
            return onAgents(work);
        } catch (SQLException e) {
            throw new Database.Failure(e);
        }
    }

    /** Like {@link #onAgents} for work that raises nothing. */
    private <T> T agentsAlone(Database.Work<T> work) {
        try {
            return onAgents(work);
        } catch (ServerFault | SQLException e) {
            throw new IllegalStateException(e);
        }
    }

    /** Runs work that writes the agents in a call of the database, the agents' lock inside it. */
    private <T> T written(Database.Work<T> work) throws ServerFault {
        return db.call(() -> onAgents(work));
    }

    private <T> T runWritten(Database.Work<T> work) {
        return db.run(() -> onAgents(work));
    }

    void attachMailAgent(MailAgent agent) {
        agentsAlone(() -> mailAgent = agent);
    }

    /** The file agents' gathering is done by the file agent's library from now on. */
    void attachFileGatherer(FileGatherer gatherer) {
        agentsAlone(() -> fileGatherer = gatherer);
    }

    MailAgent mailAgentFor(String url) {
        return agentsAlone(() -> mailAgent != null && mailAgent.getAgentUrl().equals(url) ? mailAgent : null);
    }

    /**
     * A report of the mail agent's troll; answers 2 (stop) when the task was stopped meanwhile,
     * else 0.
     */
    int reportTroll(String url, com.vestrel.agent.Status status) {
        return agentsAlone(() -> {
            AgentTask task = troll(url);
            if (task == null) {
                return TASK_STOP;
            }
            task.report(status);
            return 0;
        });
    }

    /**
     * The mail agent's troll ended: the task leaves at the next poll, failed when error is set.
     * A troll that ended well is complete at once, polled or not: a server stopped before the
     * next poll must not gather the whole mailbox again at its next start.
     */
    void endTroll(String url, Map<String, Object> error) {
        boolean endedWell = agentsAlone(() -> {
            AgentTask task = troll(url);
            if (task != null && error != null) {
                task.fail(error);
            } else if (task != null) {
                task.end();
                return true;
            }
            return false;
        });
        if (!endedWell) {
            return;
        }
        try {
            runWritten(() -> {
                markTrollComplete(agents.get(url));
                return null;
            });
        } catch (Database.Failure e) {
            // A full disk, say: the ended task stays until a poll can store its removal and this.
            System.err.println("orvane-standin: the gathering's completion is not stored yet: " + e.getMessage());
        }
    }

    private void markTrollComplete(Agent a) throws ServerFault, SQLException {
        if (a != null) {
            Members.put(a.properties, Agent.TROLL_COMPLETE, Boolean.TRUE);
            saveProperty(a, Agent.TROLL_COMPLETE, false);
        }
    }

    /** The agents stored by an earlier run; the seeded ones when there are none. */
    void load(List<Agent> seeded) {
        runWritten(() -> {
            agents.clear();
            try (ResultSet r = db.bind("SELECT url, kind, task_steps FROM agents ORDER BY position").executeQuery()) {
                while (r.next()) {
                    Agent a = new Agent(r.getString(1), Agent.Kind.valueOf(r.getString(2)), r.getInt(3));
                    agents.put(a.url, a);
                }
            }
            if (agents.isEmpty()) {
                reset(seeded);
                return null;
            }
            loadProperties();
            loadTasks();
            return null;
        });
    }

    void reset(List<Agent> seeded) {
        runWritten(() -> {
            agents.clear();
            db.update("DELETE FROM agents");
            db.update("DELETE FROM agent_properties");
            db.update("DELETE FROM tasks");
            for (Agent a : seeded) {
                agents.put(a.url, a);
                db.update("INSERT INTO agents(url, kind, task_steps) VALUES (?, ?, ?)", a.url, a.kind.name(),
                          a.taskSteps);
                for (boolean persistent : new boolean[] {false, true}) {
                    for (String name : (persistent ? a.persistentProperties : a.properties).keySet()) {
                        saveProperty(a, name, persistent);
                    }
                }
            }
            return null;
        });
    }

    List<Object> urls(Agent.Kind kind) {
        return agentsAlone(() -> {
            List<Object> urls = new ArrayList<>();
            for (Agent a : agents.values()) {
                if (a.kind == kind) {
                    urls.add(a.url);
                }
            }
            return urls;
        });
    }

    Map<String, Object> getProperty(String url, String key, boolean persistent) throws ServerFault {
        MailAgent[] asked = {null};
        Map<String, Object> stored = onAgentsCall(() -> {
            Agent a = known(url);
            MailAgent mail = mailAgentFor(url);
            if (mail != null && !persistent && MailAgent.isStoreProperty(key)) {
                asked[0] = mail;
                return null;
            }
            Map<String, Object> value = Members.get(persistent ? a.persistentProperties : a.properties, key);
            if (mail != null && !persistent && key.equals(MailAgent.TROLL_FOLDERS)
                && !(value.get(key) instanceof String text && !text.isEmpty())) {
                // Until folders are chosen the crawler's own choice stands: the receiving and
                // sent folders of the stores.
                asked[0] = mail;
                return null;
            }
            return value;
        });
        if (stored != null) {
            return stored;
        }
        // The mail stores answer outside the agents' lock: the library takes locks of its own,
        // and its threads report to the agents meanwhile.
        Map<String, Object> answer = new LinkedHashMap<>();
        answer.put(key, asked[0].storeProperty(key));
        return answer;
    }

    void setProperty(String url, String key, Object value, boolean persistent) throws ServerFault {
        written(() -> {
            Agent a = known(url);
            Members.put(persistent ? a.persistentProperties : a.properties, key, value);
            saveProperty(a, key, persistent);
            return null;
        });
    }

    /** State 1 starts the task (a running task goes on as it is), state 2 stops it. */
    void setTaskState(String url, String taskId, int state) throws ServerFault {
        written(() -> {
            Agent a = known(url);
            switch (state) {
            case TASK_START -> start(a, taskId);
            case TASK_STOP -> {
                a.tasks.remove(taskId);
                db.update("DELETE FROM tasks WHERE agent = ? AND task_id = ?", a.url, taskId);
            }
            default -> throw ServerFault.of("errBadTaskState", "The task state ^state^ is not known.", "state",
                                            Integer.toString(state));
            }
            return null;
        });
    }

    /** Starts the troll of the first e-mail agent; false when there is none. */
    boolean startEmailTroll() throws ServerFault {
        return written(() -> {
            for (Agent a : agents.values()) {
                if (a.kind == Agent.Kind.EMAIL) {
                    setTaskState(a.url, "troll", TASK_START);
                    return true;
                }
            }
            return false;
        });
    }

    void failTask(String url, String taskId, Map<String, Object> fault) throws ServerFault {
        onAgentsCall(() -> {
            AgentTask task = known(url).tasks.get(taskId);
            if (task == null) {
                throw ServerFault.of("errUnknownTask", "The agent has no task ^task^.", "task", taskId);
            }
            task.fail(ServerFault.fromStruct(fault).struct());
            return null;
        });
    }

    /**
     * The status of every task, each moved on by one item first. A task that had already reached
     * its last item leaves the list, and its agent's troll counts as complete. A task its agent
     * reports on is listed once more in its final state after the agent ended it, so a poller
     * that came late (a short mail crawl ends between two polls) still sees it and its counts.
     * Only a poll that moves a task the stand-in moves itself writes, and waits for the writer: a
     * poll during a gathering, whose task its agent moves, reads the state alone.
     */
    List<Object> pollStatus() throws ServerFault {
        List<Map.Entry<Agent, AgentTask>> finished = new ArrayList<>();
        List<Object> statuses = onAgentsCall(() -> anyTaskMoves() ? null : statuses(finished));
        if (statuses == null) {
            finished.clear();
            statuses = written(() -> statuses(finished));
        }
        for (Map.Entry<Agent, AgentTask> ended : finished) {
            remove(ended.getKey(), ended.getValue());
        }
        return statuses;
    }

    private boolean anyTaskMoves() {
        for (Agent a : agents.values()) {
            for (AgentTask task : a.tasks.values()) {
                if (task.canAdvance()) {
                    return true;
                }
            }
        }
        return false;
    }

    private List<Object> statuses(List<Map.Entry<Agent, AgentTask>> finished) throws SQLException {
        List<Object> listed = new ArrayList<>();
        for (Agent a : agents.values()) {
            for (AgentTask task : a.tasks.values()) {
                if (task.endToBeListed()) {
                    listed.add(task.status());
                    continue;
                }
                if (task.isFinished()) {
                    finished.add(Map.entry(a, task));
                    continue;
                }
                // Only a move is written: a poll of a task that did not move reads alone,
                // and so works while the disk is full.
                if (task.advance()) {
                    saveTask(a, task);
                }
                listed.add(task.status());
            }
        }
        return listed;
    }

    /**
     * A finished task leaves the list once its removal, and a troll's completion, are stored.
     * While they cannot be (a full disk) it stays, unlisted, and the next poll tries again: the
     * poll itself goes on working, and the completion is not lost with the task.
     */
    private void remove(Agent a, AgentTask task) {
        try {
            runWritten(() -> {
                if (a.tasks.get(task.taskId()) == task) {
                    db.update("DELETE FROM tasks WHERE agent = ? AND task_id = ?", a.url, task.taskId());
                    if (task.taskId().equals("troll")) {
                        markTrollComplete(a);
                    }
                }
                return null;
            });
        } catch (Database.Failure e) {
            System.err.println("orvane-standin: the ended task " + task.taskId() + " stays until its end is stored: "
                               + e.getMessage());
            return;
        }
        // Only once committed: a commit the disk refuses fails after the work has run.
        agentsAlone(() -> a.tasks.remove(task.taskId(), task));
    }

    private void start(Agent a, String taskId) throws SQLException {
        if (a.tasks.containsKey(taskId)) {
            return;
        }
        MailAgent driver = mailAgentFor(a.url);
        FileGatherer files = a.kind == Agent.Kind.FILES ? fileGatherer : null;
        boolean reported = taskId.equals("troll") && (driver != null || files != null);
        AgentTask task = reported ? new AgentTask(a.url, taskId, a.taskName(taskId))
                                  : new AgentTask(a.url, taskId, a.taskName(taskId), a.taskSteps);
        a.tasks.put(taskId, task);
        saveTask(a, task);
        if (reported && driver != null) {
            driver.startTroll();
        } else if (reported) {
            files.start(a.url);
        }
    }

    private AgentTask troll(String url) {
        Agent a = agents.get(url);
        return a == null ? null : a.tasks.get("troll");
    }

    /**
     * A task the stand-in moves on itself is stored with its progress and goes on after a restart;
     * a task an agent reports on is stored so that nothing is half-known, and is dropped at the
     * next start, since the agent that drove it is gone (a new start of the task begins again).
     */
    private void saveTask(Agent a, AgentTask task) throws SQLException {
        db.update("INSERT INTO tasks(agent, task_id, max_items, current_item) VALUES (?, ?, ?, ?)"
                      + " ON CONFLICT(agent, task_id) DO UPDATE SET max_items = excluded.max_items,"
                      + " current_item = excluded.current_item",
                  a.url, task.taskId(), task.isReported() ? -1 : task.maxItemCount(), task.curItemCount());
    }

    private void loadTasks() throws SQLException {
        try (ResultSet r = db.bind("SELECT agent, task_id, max_items, current_item FROM tasks ORDER BY position")
                               .executeQuery()) {
            while (r.next()) {
                Agent a = agents.get(r.getString(1));
                if (a != null && r.getInt(3) >= 0) {
                    AgentTask task = new AgentTask(a.url, r.getString(2), a.taskName(r.getString(2)), r.getInt(3));
                    task.resumeAt(r.getInt(4));
                    a.tasks.put(task.taskId(), task);
                }
            }
        }
        db.update("DELETE FROM tasks WHERE max_items < 0");
    }

    /** Writes the member as {@link Members#put} left it: under the key or under key:long. */
    private void saveProperty(Agent a, String key, boolean persistent) throws SQLException {
        String name = key.endsWith(":long") ? key.substring(0, key.length() - 5) : key;
        int flag = persistent ? 1 : 0;
        db.update("DELETE FROM agent_properties WHERE agent = ? AND persistent = ? AND name IN (?, ?)", a.url, flag,
                  name, name + ":long");
        Map<String, Object> members = persistent ? a.persistentProperties : a.properties;
        for (String member : new String[] {name, name + ":long"}) {
            if (members.containsKey(member)) {
                db.update("INSERT INTO agent_properties(agent, persistent, name, value) VALUES (?, ?, ?, ?)", a.url,
                          flag, member, StoredValue.encode(members.get(member)));
            }
        }
    }

    private void loadProperties() throws SQLException {
        try (ResultSet r = db.bind("SELECT agent, persistent, name, value FROM agent_properties").executeQuery()) {
            while (r.next()) {
                Agent a = agents.get(r.getString(1));
                if (a == null) {
                    continue;
                }
                try {
                    (r.getInt(2) != 0 ? a.persistentProperties : a.properties)
                        .put(r.getString(3), StoredValue.decode(r.getBytes(4)));
                } catch (StoredValue.Malformed e) {
                    throw new SQLException("the agent property " + r.getString(3) + " cannot be read: "
                                           + e.getMessage(), e);
                }
            }
        }
    }

    private Agent known(String url) throws ServerFault {
        Agent a = agents.get(url);
        if (a == null) {
            throw ServerFault.of("errUnknownAgent", "There is no agent ^url^.", "url", url);
        }
        return a;
    }
}
