package orvane.standin;

import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

/**
 * What the server holds after start and after a reset: an e-mail agent and a file agent, so the
 * clients have something to list, unless a seed struct says otherwise. The seed struct is
 * {"Agents": [{"URL", "Kind" ("email" or "file"), "Properties", "PersistentProperties",
 * "TaskSteps"}], "LegendPartSize", "TaskSteps"}; every member may be left out. A seeded
 * "LegendPartSize" is the size of every legend part; without it the first part holds 25 nouns of
 * each legend and the further parts grow.
 */
final class Seed {
    static final int DEFAULT_LEGEND_PART_SIZE = 25;
    static final int DEFAULT_TASK_STEPS = 5;
    static final String EMAIL_AGENT = "agent:outlook";
    static final String FILE_AGENT = "agent:files";

    final List<Agent> agents;
    final int legendPartSize;
    /** Without a seeded size, each further legend part is larger than the one before. */
    final boolean legendPartsGrow;

    private Seed(List<Agent> agents, int legendPartSize, boolean legendPartsGrow) {
        this.agents = agents;
        this.legendPartSize = legendPartSize;
        this.legendPartsGrow = legendPartsGrow;
    }

    static Seed standard() {
        try {
            return fromStruct(Map.of());
        } catch (ServerFault e) {
            throw new IllegalStateException(e);
        }
    }

    static Seed fromStruct(Map<String, Object> seed) throws ServerFault {
        int partSize = intMember(seed, "LegendPartSize", DEFAULT_LEGEND_PART_SIZE, 1);
        boolean grow = !seed.containsKey("LegendPartSize");
        int steps = intMember(seed, "TaskSteps", DEFAULT_TASK_STEPS, 0);
        if (!seed.containsKey("Agents")) {
            return new Seed(List.of(standardEmailAgent(steps), standardFileAgent(steps)), partSize, grow);
        }
        List<Agent> agents = new ArrayList<>();
        for (Object entry : new Params(List.of(seed.get("Agents"))).array(0)) {
            if (!(entry instanceof Map<?, ?>)) {
                throw ServerFault.badParameter("Agents", "an array of structs");
            }
            agents.add(agent(castStruct(entry), steps));
        }
        return new Seed(agents, partSize, grow);
    }

    private static Agent agent(Map<String, Object> spec, int defaultSteps) throws ServerFault {
        if (!(spec.get("URL") instanceof String url) || !url.startsWith("agent:")) {
            throw ServerFault.badParameter("URL", "an agent: URL");
        }
        Agent.Kind kind = switch (String.valueOf(spec.get("Kind"))) {
        case "email" -> Agent.Kind.EMAIL;
        case "file" -> Agent.Kind.FILES;
        default -> throw ServerFault.badParameter("Kind", "email or file");
        };
        Agent agent = new Agent(url, kind, intMember(spec, "TaskSteps", defaultSteps, 0));
        copyProperties(spec, "Properties", agent.properties);
        copyProperties(spec, "PersistentProperties", agent.persistentProperties);
        return agent;
    }

    private static void copyProperties(Map<String, Object> spec, String member, Map<String, Object> into)
        throws ServerFault {
        if (!spec.containsKey(member)) {
            return;
        }
        if (!(spec.get(member) instanceof Map<?, ?> properties)) {
            throw ServerFault.badParameter(member, "a struct");
        }
        for (Map.Entry<?, ?> e : properties.entrySet()) {
            Members.put(into, (String) e.getKey(), e.getValue());
        }
    }

    private static int intMember(Map<String, Object> spec, String name, int fallback, int min)
        throws ServerFault {
        Object value = spec.getOrDefault(name, fallback);
        if (!(value instanceof Integer i) || i < min) {
            throw ServerFault.badParameter(name, "an int of at least " + min);
        }
        return i;
    }

    @SuppressWarnings("unchecked")
    private static Map<String, Object> castStruct(Object value) {
        return (Map<String, Object>) value;
    }

    private static Agent standardEmailAgent(int steps) throws ServerFault {
        Agent a = new Agent(EMAIL_AGENT, Agent.Kind.EMAIL, steps);
        Map<String, Object> p = new LinkedHashMap<>();
        p.put("Profiles", "Orvane");
        p.put("DefaultProfile", "Orvane");
        p.put("ActiveProfile", "Orvane");
        p.put("EmailClientRunning", Boolean.TRUE);
        p.put("ActiveAgent", Boolean.TRUE);
        p.put(Agent.TROLL_COMPLETE, Boolean.FALSE);
        // Folder records: name#path#entry id#count#date#flag#number, joined by ";".
        String mailbox = "Mailbox#Mailbox#0001#0#00000000T00:00:00#true#0";
        p.put("FoldersOf:", mailbox);
        p.put("FoldersOf:" + mailbox, "Inbox#Mailbox/Inbox#0002#0#00000000T00:00:00#true#0;"
                                          + "Sent Items#Mailbox/Sent Items#0003#0#00000000T00:00:00#true#0");
        for (Map.Entry<String, Object> e : p.entrySet()) {
            Members.put(a.properties, e.getKey(), e.getValue());
        }
        return a;
    }

    private static Agent standardFileAgent(int steps) throws ServerFault {
        Agent a = new Agent(FILE_AGENT, Agent.Kind.FILES, steps);
        Members.put(a.properties, "ActiveAgent", Boolean.TRUE);
        Members.put(a.properties, Agent.TROLL_COMPLETE, Boolean.FALSE);
        return a;
    }
}
