package orvane.standin;

import java.time.LocalDateTime;
import java.util.LinkedHashMap;
import java.util.Map;

/**
 * One running task of an agent. The stand-in has no real work to do, so a task moves on by one
 * item each time the task list is read: a progress page that polls sees it advance and finish.
 */
final class AgentTask {
    private final String agentUrl;
    private final String taskId;
    private final String taskName;
    private int maxItemCount;
    private final XmlRpcDate startTime;
    private int curItemCount;
    private Map<String, Object> error;
    /** A task a real agent reports on moves only by its reports and ends when the agent says so. */
    private final boolean reported;
    private boolean ended;
    private boolean endListed;
    private long timeRemaining = -1;
    private long elapsedTime;
    private String itemLabel = "Item: ";
    private String itemName = "";

    AgentTask(String agentUrl, String taskId, String taskName, int maxItemCount) {
        this.agentUrl = agentUrl;
        this.taskId = taskId;
        this.taskName = taskName;
        this.maxItemCount = maxItemCount;
        this.startTime = XmlRpcDate.of(LocalDateTime.now().withNano(0));
        this.reported = false;
    }

    /** A task of an agent that reports its own progress. */
    AgentTask(String agentUrl, String taskId, String taskName) {
        this.agentUrl = agentUrl;
        this.taskId = taskId;
        this.taskName = taskName;
        this.startTime = XmlRpcDate.of(LocalDateTime.now().withNano(0));
        this.reported = true;
        // Until the agent's first report there is no item to name; the gathering page shows this as the action.
        this.itemLabel = "Starting...";
    }

    /** Takes the members the agent's report set; the others keep what they were. */
    void report(com.vestrel.agent.Status status) {
        if (status.getMaxItemCount() != null) {
            maxItemCount = status.getMaxItemCount();
        }
        if (status.getCurItemCount() != null) {
            curItemCount = status.getCurItemCount();
        }
        if (status.getTimeRemaining() != null) {
            timeRemaining = status.getTimeRemaining();
        }
        if (status.getElapsedTime() != null) {
            elapsedTime = status.getElapsedTime();
        }
        if (status.getItemLabel() != null) {
            itemLabel = status.getItemLabel();
        }
        if (status.getItemName() != null) {
            itemName = status.getItemName();
        }
    }

    void end() {
        ended = true;
        // The crawl's last report already counts every message; the end is the whole of it.
        curItemCount = Math.max(curItemCount, maxItemCount);
        timeRemaining = 0;
    }

    /** True once for an ended reported task: its final state is still to be listed. */
    boolean endToBeListed() {
        if (!reported || !ended || endListed || error != null) {
            return false;
        }
        endListed = true;
        return true;
    }

    String taskId() { return taskId; }

    boolean isReported() { return reported; }

    int maxItemCount() { return maxItemCount; }

    int curItemCount() { return curItemCount; }

    /** A stored task goes on from the item it had reached. */
    void resumeAt(int item) { curItemCount = Math.max(0, Math.min(item, maxItemCount)); }

    boolean isFinished() { return reported ? ended : curItemCount >= maxItemCount; }

    /** Whether {@link #advance} would move the task. */
    boolean canAdvance() { return error == null && !isFinished() && !reported; }

    /** A failed task stays where it failed until it is stopped. True when the task moved. */
    boolean advance() {
        if (!canAdvance()) {
            return false;
        }
        curItemCount++;
        return true;
    }

    void fail(Map<String, Object> fault) { error = fault; }

    Map<String, Object> status() {
        Map<String, Object> s = new LinkedHashMap<>();
        s.put("AgentUrl", agentUrl);
        s.put("TaskId", taskId);
        s.put("TaskName", taskName);
        s.put("MaxItemCount", maxItemCount);
        s.put("CurItemCount", curItemCount);
        if (reported) {
            s.put("TimeRemaining", (int) Math.max(0, Math.min(Integer.MAX_VALUE, timeRemaining)));
            s.put("ElapsedTime", (int) Math.min(Integer.MAX_VALUE, elapsedTime));
            s.put("ItemLabel", itemLabel);
            s.put("ItemName", itemName);
        } else {
            s.put("TimeRemaining", maxItemCount - curItemCount);
            s.put("ElapsedTime", curItemCount);
            s.put("ItemLabel", "Item: ");
            s.put("ItemName", curItemCount == 0 ? "" : "item " + curItemCount);
        }
        s.put("Cancelable", Boolean.TRUE);
        s.put("StartTime", startTime);
        if (error != null) {
            s.put("ErrorId", error.get("id"));
            s.put("ErrorPackage", error.get("package"));
            s.put("ErrorSeverity", error.get("severity") instanceof Integer i ? i : ServerFault.SEVERITY_ERROR);
            s.put("ErrorMessage", error.get("default_string") instanceof String t ? t : "");
        }
        return s;
    }
}
