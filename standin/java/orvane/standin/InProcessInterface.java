package orvane.standin;

import com.vestrel.orvane.nouns.BaseNoun;
import com.vestrel.orvane.nouns.MailMessage;
import com.vestrel.orvane.nouns.NounFactory;
import com.vestrel.orvane.nouns.Person;
import com.vestrel.orvane.vovavarozi.VovavAroziInterface;
import java.time.LocalDateTime;
import java.time.ZoneId;
import java.time.format.DateTimeFormatter;
import java.util.ArrayList;
import java.util.Date;
import java.util.Hashtable;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Vector;

/**
 * The server's calls for the mail agent's native library, on the same stores the XML-RPC
 * methods use. Java nouns and values become the wire form the stores keep (64-bit numbers as
 * ":long" members, dates as dateTime texts) and back.
 */
final class InProcessInterface implements VovavAroziInterface.Backend {
    private static final DateTimeFormatter DATE = DateTimeFormatter.ofPattern("yyyyMMdd'T'HH:mm:ss");

    private final ServerState state;

    InProcessInterface(ServerState state) { this.state = state; }

    static Map<String, Object> struct(BaseNoun noun) throws ServerFault {
        Map<String, Object> struct = new LinkedHashMap<>();
        if (noun == null) {
            return struct;
        }
        for (Map.Entry<String, Object> e : noun.getProperties().entrySet()) {
            Members.put(struct, e.getKey(), wireValue(e.getValue()));
        }
        return struct;
    }

    static Object wireValue(Object value) {
        if (value instanceof Long l) {
            return l >= Integer.MIN_VALUE && l <= Integer.MAX_VALUE ? (Object) l.intValue()
                                                                    : Map.of(":long", l.toString());
        }
        if (value instanceof Date d) {
            return new XmlRpcDate(DATE.format(LocalDateTime.ofInstant(d.toInstant(), ZoneId.systemDefault())));
        }
        return value;
    }

    static Object javaValue(String key, Object value) {
        if (key.endsWith(":long") && value instanceof String text) {
            return Long.parseLong(text.trim());
        }
        if (value instanceof XmlRpcDate date) {
            LocalDateTime time = LocalDateTime.parse(date.text().substring(0, 17), DATE);
            return Date.from(time.atZone(ZoneId.systemDefault()).toInstant());
        }
        return value;
    }

    static BaseNoun noun(Map<String, Object> struct) {
        Hashtable<String, Object> table = new Hashtable<>();
        for (Map.Entry<String, Object> e : struct.entrySet()) {
            String key = e.getKey().endsWith(":long") ? e.getKey().substring(0, e.getKey().length() - 5) : e.getKey();
            Object value = javaValue(e.getKey(), e.getValue());
            if (value != null && !(value instanceof Map<?, ?>) && !(value instanceof List<?>)) {
                table.put(key, value);
            }
        }
        return NounFactory.fromHashtable(table);
    }

    private static Object single(Map<String, Object> member) {
        for (Map.Entry<String, Object> e : member.entrySet()) {
            return javaValue(e.getKey(), e.getValue());
        }
        return null;
    }

    /** The library names its agent by its Java class; here that is the e-mail agent it drives. */
    static final String LIBRARY_AGENT_URL = "agent:com.vestrel.outlook.OutlookAgent";

    private String agentUrl(String agent) {
        MailAgent mail = state.mailAgent();
        return mail != null && LIBRARY_AGENT_URL.equals(agent) ? mail.getAgentUrl() : agent;
    }

    @Override
    public Object getAgentProperty(String agent, String key, boolean persistent) throws ServerFault {
        return single(state.agents.getProperty(agentUrl(agent), key, persistent));
    }

    @Override
    public void setAgentProperty(String agent, String key, Object value, boolean persistent) throws ServerFault {
        state.agents.setProperty(agentUrl(agent), key, wireValue(value), persistent);
    }

    @Override
    public void addNoun(BaseNoun noun, boolean force) throws ServerFault { state.nouns.add(struct(noun), force); }

    @Override
    public BaseNoun getNoun(BaseNoun noun) throws ServerFault { return noun(state.nouns.get(struct(noun))); }

    @Override
    public Object getNounProperty(BaseNoun noun, String key) throws ServerFault {
        return single(state.nouns.property(struct(noun), key));
    }

    @Override
    public void addMailMessage(MailMessage message, Person sender, Vector<Object> recipients,
                               Vector<Object> attachments, boolean force) throws ServerFault {
        List<NounStore.Related> related = new ArrayList<>();
        if (sender != null) {
            related.add(new NounStore.Related(struct(sender), "Sender"));
        }
        for (Object recipient : recipients) {
            related.add(new NounStore.Related(struct((BaseNoun) recipient), "Recipient"));
        }
        for (Object attachment : attachments) {
            related.add(new NounStore.Related(struct((BaseNoun) attachment), "Attachment"));
        }
        // A message is stored with all its relations or not at all, even when the server is
        // killed in the middle of a crawl.
        state.nouns.addMessage(struct(message), force, related);
    }

    @Override
    public BaseNoun setActiveNoun(BaseNoun noun) throws ServerFault {
        boolean[] changed = {false};
        Map<String, Object> active = state.nouns.setActive(struct(noun), changed);
        if (changed[0]) {
            state.signals.signal(VovavAroziMethods.SIGNAL_ACTIVE_NOUN);
        }
        return noun(active);
    }

    @Override
    public void removeNoun(BaseNoun noun) throws ServerFault {
        if (state.nouns.remove(struct(noun))) {
            state.signals.signal(VovavAroziMethods.SIGNAL_ACTIVE_NOUN);
        }
    }

    @Override
    public void removeAllNouns() {
        if (state.nouns.removeAll()) {
            state.signals.signal(VovavAroziMethods.SIGNAL_ACTIVE_NOUN);
        }
    }

    /** Messages the mail agent's sync collected: the agent brings them up to date. */
    @Override
    public void syncNoun(Vector<Object> urls) {
        MailAgent agent = state.mailAgent();
        if (agent == null) {
            return;
        }
        List<String> texts = urls.stream().filter(String.class::isInstance).map(String.class::cast).toList();
        agent.queueSync(texts);
    }

    @Override
    public boolean doesNounExist(BaseNoun noun) throws ServerFault { return state.nouns.exists(struct(noun)); }

    @Override
    public Vector<Object> agents(boolean email) {
        return new Vector<>(state.agents.urls(email ? Agent.Kind.EMAIL : Agent.Kind.FILES));
    }
}
