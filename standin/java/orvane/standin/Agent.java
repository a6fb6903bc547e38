package orvane.standin;

import java.util.LinkedHashMap;
import java.util.Map;

/** A gathering agent: its properties as wire members and its running tasks by task id. */
final class Agent {
    enum Kind { EMAIL, FILES }

    static final String TROLL_COMPLETE = "TrollComplete";

    final String url;
    final Kind kind;
    final int taskSteps;
    final Map<String, Object> properties = new LinkedHashMap<>();
    final Map<String, Object> persistentProperties = new LinkedHashMap<>();
    final Map<String, AgentTask> tasks = new LinkedHashMap<>();

    Agent(String url, Kind kind, int taskSteps) {
        this.url = url;
        this.kind = kind;
        this.taskSteps = taskSteps;
    }

    String taskName(String taskId) {
        String what = kind == Kind.EMAIL ? "email" : "files";
        return taskId.equals("troll") ? "Gathering " + what : taskId;
    }
}
